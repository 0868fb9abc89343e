# Build-time parts of the common controls: the packed picture asset made by our own packer
# from pictures this project draws, the HTML parser of the text helpers and SQLite.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(App PRIVATE PkgConfig::GUMBO)
# The index of the disk cache of downloaded pictures.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(App PRIVATE PkgConfig::SQLITE3)

add_executable(imagepack ${CMAKE_SOURCE_DIR}/tools/imagepack/imagepack.cpp
  ${CMAKE_SOURCE_DIR}/tools/imagepack/imagepack_art.cpp
  ${CMAKE_SOURCE_DIR}/tools/imagepack/imagepack_icons.cpp)
target_include_directories(imagepack PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(imagepack PRIVATE Qt6::Core Qt6::Gui Qt6::Svg)
tessaly_warnings(imagepack)

set(TESSALY_RES_EXT ${CMAKE_BINARY_DIR}/res/res.ext)
add_custom_command(OUTPUT ${TESSALY_RES_EXT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:imagepack>
          ${TESSALY_RES_EXT}
  DEPENDS imagepack
  COMMENT "Packing interface pictures into res/res.ext")
add_custom_target(imagepack_res ALL DEPENDS ${TESSALY_RES_EXT})
add_dependencies(App imagepack_res)

# The pinyin table of instrument search, generated at build time from Unihan's kMandarin
# readings (Debian's unicode-data), and zlib for the compressed symbol list and history files.
# Included from app/CMakeLists.txt once the App target exists.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(ZLIB REQUIRED)

find_file(TESSALY_UNIHAN_READINGS
  NAMES Unihan_Readings.txt Unihan_Readings.txt.bz2 Unihan.zip
  PATHS /usr/share/unicode /usr/share/unicode-data
  NO_DEFAULT_PATH)
if(NOT TESSALY_UNIHAN_READINGS)
  message(FATAL_ERROR "Unihan readings not found: install the package unicode-data")
endif()

set(PINYIN_GENERATOR ${CMAKE_SOURCE_DIR}/tools/pinyin/gen_pinyin_table.py)
set(PINYIN_TABLE ${CMAKE_BINARY_DIR}/generated/pinyin/pinyin_table.cpp)

add_custom_command(
  OUTPUT ${PINYIN_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/pinyin
  COMMAND Python3::Interpreter ${PINYIN_GENERATOR} ${TESSALY_UNIHAN_READINGS} ${PINYIN_TABLE}
  DEPENDS ${PINYIN_GENERATOR} ${TESSALY_UNIHAN_READINGS}
  COMMENT "Generating the pinyin table"
  VERBATIM)
add_custom_target(pinyin_generate DEPENDS ${PINYIN_TABLE})

target_sources(App PRIVATE ${PINYIN_TABLE})
add_dependencies(App pinyin_generate)
target_link_libraries(App PRIVATE ZLIB::ZLIB)

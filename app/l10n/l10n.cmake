# Generates the text accessors of S and the embedded catalogs from the one message table.
# Included from app/CMakeLists.txt once the App target exists.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(L10N_TABLE ${CMAKE_SOURCE_DIR}/app/l10n/messages.tsv)
set(L10N_GENERATOR ${CMAKE_SOURCE_DIR}/tools/l10n/gen_catalogs.py)
set(L10N_OUT ${CMAKE_BINARY_DIR}/generated/l10n)
set(L10N_OUTPUTS
  ${L10N_OUT}/app/l10n/s_accessors.inc
  ${L10N_OUT}/s_accessors.cpp
  ${L10N_OUT}/catalog_data.cpp)

add_custom_command(
  OUTPUT ${L10N_OUTPUTS}
  COMMAND Python3::Interpreter ${L10N_GENERATOR} ${L10N_TABLE} ${L10N_OUT}
  DEPENDS ${L10N_TABLE} ${L10N_GENERATOR}
  COMMENT "Generating the text accessors and catalogs"
  VERBATIM)
add_custom_target(l10n_generate DEPENDS ${L10N_OUTPUTS})

target_sources(App PRIVATE ${L10N_OUTPUTS})
target_include_directories(App PUBLIC ${L10N_OUT})
add_dependencies(App l10n_generate)

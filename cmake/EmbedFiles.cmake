# Turns files into a C++ source that holds their bytes, with a lookup by file name:
#   std::span<const std::uint8_t> <namespace>::FindEmbedded(std::string_view name)
# (an empty span when there is no such file).
#
# As a function:  telvaro_embed_files(<target> NAMESPACE <ns> FILES <file>...)
#   adds the generated source to <target>, regenerated whenever a file changes.
# As a script:    cmake -DNS=<ns> -DOUT=<cpp> -DFILES="<f1>|<f2>" -P EmbedFiles.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" FILES "${FILES}")
  set(body "")
  set(table "")
  set(index 0)
  foreach(file ${FILES})
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    get_filename_component(name "${file}" NAME)
    string(APPEND body "const std::uint8_t file${index}[] = {\n${bytes}0};\n")
    file(SIZE "${file}" size)
    string(APPEND table "    {\"${name}\", std::span<const std::uint8_t>(file${index}, ${size})},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${OUT}.tmp" "// Generated from the files it embeds; do not edit.\n#include <cstdint>\n#include <span>\n#include <string_view>\n\nnamespace ${NS} {\nnamespace {\n${body}\nstruct Entry {\n    std::string_view Name;\n    std::span<const std::uint8_t> Data;\n};\nconst Entry entries[] = {\n${table}};\n}  // namespace\n\nstd::span<const std::uint8_t> FindEmbedded(std::string_view name) {\n    for (const Entry& e : entries)\n        if (e.Name == name) return e.Data;\n    return {};\n}\n\n}  // namespace ${NS}\n")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

function(telvaro_embed_files target)
  cmake_parse_arguments(E "" "NAMESPACE" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  string(REPLACE ";" "|" files "${E_FILES}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DNS=${E_NAMESPACE} -DOUT=${out} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${E_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding files into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

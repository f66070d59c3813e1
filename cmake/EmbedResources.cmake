# Embeds files into a target as byte arrays, so the program carries its own images.
#   telvaro_embed_resources(<target> <file>...)
# Each file becomes an entry named after the file without its extension (vlSHDA.png ->
# "vlSHDA") in skin::EmbeddedResources (see src/skin/EmbeddedResources.h). The source is
# rewritten only when a file changed, and CMake re-runs when one does.
function(telvaro_embed_resources target)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_resources.cpp)
  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(file ${ARGN})
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    get_filename_component(name ${file} NAME_WE)
    string(APPEND arrays "const unsigned char data${index}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${name}\", data${index}, sizeof data${index}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${out}.tmp
    "// Made by cmake/EmbedResources.cmake from the files in resources/.\n"
    "#include \"skin/EmbeddedResources.h\"\n\nnamespace skin {\nnamespace {\n${arrays}}  // namespace\n\n"
    "const EmbeddedResource EmbeddedResources[] = {\n${entries}};\n"
    "const std::size_t EmbeddedResourceCount = ${index};\n\n}  // namespace skin\n")
  configure_file(${out}.tmp ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()

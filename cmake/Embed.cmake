# acequia_embed(TARGET name FILES f1 f2 ...): packages files into the program as read-only
# resources, each registered under its file name without directory and extension.
set(ACEQUIA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(acequia_embed target)
  cmake_parse_arguments(E "" "" "FILES" ${ARGN})
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/embedded_${target})
  set(sources "")
  set(index 0)
  foreach(f IN LISTS E_FILES)
    get_filename_component(stem ${f} NAME_WE)
    get_filename_component(fname ${f} NAME)
    # Files like "gm12.bytes" are registered as "gm12"; a font keeps its stem too.
    set(out ${outdir}/res_${index}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${f} -DOUT=${out} -DNAME=${stem} -DINDEX=${index} -P ${ACEQUIA_EMBED_SCRIPT}
      DEPENDS ${f} ${ACEQUIA_EMBED_SCRIPT}
      COMMENT "Packaging resource ${fname}")
    list(APPEND sources ${out})
    math(EXPR index "${index} + 1")
  endforeach()
  target_sources(${target} PRIVATE ${sources})
endfunction()

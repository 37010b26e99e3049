# vonu_add_pack(<target> <out.cvr> <folder> [DEPENDS <files or targets>...])
#
# Packs the files of <folder> into <out.cvr> with cvrpack at build time.
# <target> is a custom target built by default; a relative <out.cvr> is taken
# from the current binary folder, a relative <folder> from the current source
# folder. The pack is rebuilt when a file of the folder (as found at
# configure time), cvrpack, or anything named after DEPENDS changes; name the
# step that writes the folder there when the folder is generated.
include_guard(GLOBAL)

function(vonu_add_pack target out dir)
  cmake_parse_arguments(A "" "" "DEPENDS" ${ARGN})
  get_filename_component(out ${out} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS ${dir}/*)
  add_custom_command(OUTPUT ${out}
                     COMMAND cvrpack ${out} ${dir}
                     DEPENDS cvrpack ${inputs} ${A_DEPENDS}
                     COMMENT "Packing ${dir} into ${out}"
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# The resource manifest "res/resources.xml" is assembled at build time from fragments: each
# image, font or sound generator and each data folder writes its own fragment, and the
# assembler merges groups of the same id, so no generator overwrites another's entries.
#
# zel_manifest_fragment(FILE <fragment.xml> [DEPENDS <targets or files>...])
function(zel_manifest_fragment)
    cmake_parse_arguments(ARG "" "FILE" "DEPENDS" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ZEL_MANIFEST_FRAGMENTS ${ARG_FILE})
    set_property(GLOBAL APPEND PROPERTY ZEL_MANIFEST_DEPENDS ${ARG_DEPENDS})
endfunction()

function(zel_assemble_manifest output)
    get_property(fragments GLOBAL PROPERTY ZEL_MANIFEST_FRAGMENTS)
    get_property(depends GLOBAL PROPERTY ZEL_MANIFEST_DEPENDS)
    add_custom_command(
        OUTPUT ${output}
        COMMAND manifest_assemble ${output} ${fragments}
        DEPENDS manifest_assemble ${fragments} ${depends}
        COMMENT "Assembling the resource manifest"
        VERBATIM)
    add_custom_target(zel_manifest ALL DEPENDS ${output})
endfunction()

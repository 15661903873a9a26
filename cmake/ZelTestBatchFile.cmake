# Writes a batch of test files as one translation unit (see zel_test_batches in
# ZelBuildSpeed.cmake): cmake -DOUTPUT=<file> -DMEMBERS=<file,file,...> -P ZelTestBatchFile.cmake
#
# Every header the members include comes first, in the order the members name them; a header
# named in quotes that lies beside its member is named by its full path, as the member's own
# folder is not searched from the batch file's. Then each member, inside a namespace named after
# its file. The file is written only when its text changes: a batch rewritten with the same text
# (after an edit of this script, say) is not compiled again.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "," ";" members "${MEMBERS}")
set(headers "")
set(text "")
foreach(member IN LISTS members)
    get_filename_component(folder ${member} DIRECTORY)
    get_filename_component(stem ${member} NAME_WE)
    file(STRINGS ${member} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(include IN LISTS includes)
        string(STRIP "${include}" include)
        if(include MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(beside ${folder}/${CMAKE_MATCH_1})
            if(EXISTS ${beside})
                set(include "#include \"${beside}\"")
            endif()
        endif()
        if(NOT include IN_LIST headers)
            list(APPEND headers "${include}")
        endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${stem}" name)
    string(APPEND text "namespace zel_batched_${name} {\n#include \"${member}\"\n} // namespace zel_batched_${name}\n")
endforeach()
list(JOIN headers "\n" preamble)
set(text "// Made by the build from the test files below; edit those.\n${preamble}\n\n${text}")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${text}")

# Writes a batch of test files as one translation unit (see zel_test_batches in
# ZelBuildSpeed.cmake): cmake -DOUTPUT=<file> -DMEMBERS=<file,file,...> -P ZelTestBatchFile.cmake
#
# Every header the members include comes first, in the order the members name them; a header
# named in quotes that lies beside its member is named by its full path, as the member's own
# folder is not searched from the batch file's. Then each member, inside a namespace named after
# its file. The file is written only when its text changes: a batch rewritten with the same text
# (after an edit of this script, say) is not compiled again.
#
# A member that the batch would compile otherwise than it compiles alone is refused, its file and
# line named:
# - an #include inside #if, #ifdef or #ifndef, since the batch includes every header whatever
#   the condition;
# - a PrintTo or an operator<< for a type the member does not declare itself (a header's type, a
#   standard one, an alias), unless it is a friend defined in its class: inside the member's
#   namespace argument-dependent lookup no longer finds it, and googletest would print the
#   value's bytes instead. For the member's own struct, class or enum, declared in the same
#   namespace, the lookup finds it in the batch as in a file alone.
cmake_minimum_required(VERSION 3.20)

# Stops the build with the message that follows <text>, naming the member's line that holds
# <text> (its first).
function(zel_refuse member text)
    file(READ ${member} content)
    list(JOIN ARGN "" message)
    string(FIND "${content}" "${text}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks line)
    math(EXPR line "${line} + 1")
    message(FATAL_ERROR "${member}:${line}: ${message}")
endfunction()

# Refuses a PrintTo or an operator<< of the member that the batch's namespace would hide.
function(zel_check_printers member)
    file(READ ${member} content)
    set(space "[ \t\r\n]")
    set(name "[A-Za-z_][A-Za-z0-9_:]*")
    # The declaration from the start of its line to the name of the type it prints: PrintTo's
    # first parameter, operator<<'s second after the stream.
    string(REGEX MATCHALL
           "[^\n]*(void${space}+PrintTo${space}*\\(${space}*(const${space}+)?${name}|ostream${space}*&${space}*operator${space}*<<${space}*\\([^,)]*,${space}*(const${space}+)?${name})"
           printers "${content}")
    foreach(printer IN LISTS printers)
        if(printer MATCHES "(^|[^A-Za-z0-9_])friend[ \t]")
            continue()
        endif()
        string(REGEX MATCH "${name}$" type "${printer}")
        set(own FALSE)
        if(NOT type MATCHES "::" AND content MATCHES
           "(^|[^A-Za-z0-9_])(struct|class|enum|union)${space}+((class|struct)${space}+)?${type}([^A-Za-z0-9_]|$)")
            set(own TRUE)
        endif()
        if(NOT own)
            string(REGEX MATCH "^[^\n]*" first_line "${printer}")
            zel_refuse(${member} "${first_line}"
                "prints ${type}, a type the file does not declare: a batch compiles the file "
                "inside a namespace of its own, where googletest does not find this printer "
                "and prints the value's bytes. Print a struct, class or enum the file "
                "declares, or define the printer as a friend in its class.")
        endif()
    endforeach()
endfunction()

string(REPLACE "," ";" members "${MEMBERS}")
set(headers "")
set(text "")
foreach(member IN LISTS members)
    get_filename_component(folder ${member} DIRECTORY)
    get_filename_component(stem ${member} NAME_WE)
    file(STRINGS ${member} directives
         REGEX "^[ \t]*#[ \t]*(if|endif|include[ \t]*[<\"])")
    set(depth 0)
    foreach(directive IN LISTS directives)
        string(STRIP "${directive}" directive)
        if(directive MATCHES "^#[ \t]*if")
            math(EXPR depth "${depth} + 1")
            continue()
        elseif(directive MATCHES "^#[ \t]*endif")
            math(EXPR depth "${depth} - 1")
            continue()
        elseif(depth GREATER 0)
            zel_refuse(${member} "${directive}"
                "includes a header under a condition: a batch includes every header of its "
                "files at its top, whatever the condition. Include it unconditionally, or "
                "move what needs the condition to a file whose name does not end in Test.cpp, "
                "which compiles alone.")
        endif()
        set(include "${directive}")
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
    zel_check_printers(${member})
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

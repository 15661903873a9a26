# Warnings for the project's own targets. Third-party headers come in as system includes.
# The test build (which CI runs) treats them as errors; the optimised builds only show them, so
# a false positive of the optimiser's deeper analysis never stops a player's build.
option(ZEL_WERROR "Treat warnings as errors" ${ZEL_SANITIZE})
function(zel_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wformat=2 -Wimplicit-fallthrough
        # The C compiler (pilot modules are C) answers these with a warning of its own.
        $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>)
    if(ZEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# One static library per subsystem; every .cpp file of the folder (and of the given extra
# folders) belongs to it, so adding a class needs no edit here.
function(zel_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
    set(sources)
    foreach(dir . ${ARG_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        zel_warnings(${name})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_LINK})
        zel_pch(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LINK})
    endif()
endfunction()

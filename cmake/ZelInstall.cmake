# cmake --install <build> --prefix P lays out the same pair of folders as the build's dist/:
# P/zelvane101/ (the program, its label, res/, parseDefaults/, lib/ and the tools datafile and
# craftsim) and P/zelNoDelete/, the data folder, laid out by datalayout only where something is
# missing, so a second installation keeps the player's settings. With P a mounted volume this is
# the layout the game finds on a removable drive.
install(TARGETS zelvane datafile craftsim RUNTIME DESTINATION zelvane101)
install(FILES ${ZEL_PROGRAM_DIR}/dirLabel.txt DESTINATION zelvane101)
install(DIRECTORY ${ZEL_PROGRAM_DIR}/res ${ZEL_PROGRAM_DIR}/parseDefaults ${ZEL_PROGRAM_DIR}/lib
        DESTINATION zelvane101 USE_SOURCE_PERMISSIONS)
install(CODE "
    set(zel_data_folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/zelNoDelete\")
    message(STATUS \"Laying out: \${zel_data_folder}\")
    execute_process(COMMAND \"$<TARGET_FILE:datalayout>\" \"\${zel_data_folder}\"
                    RESULT_VARIABLE zel_result)
    if(NOT zel_result EQUAL 0)
        message(FATAL_ERROR \"datalayout failed for \${zel_data_folder}\")
    endif()
")

# Runs swde-export for a golden comparison, in a fresh directory holding copies of its input files so that
# every path it prints is relative, and checks the exit status. The test that requires this one compares
# the files it wrote. Arguments (lists separated by '|'): TOOL, WORK_DIR, ARGS, EXPECTED_STATUS, COPY_FILES,
# ENV (NAME=VALUE settings; SOURCE_DATE_EPOCH is removed unless ENV sets it) and EMULATOR (the cross
# build's, may be empty).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE "|" ";" copies "${COPY_FILES}")
file(COPY ${copies} DESTINATION ${WORK_DIR})
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" env "${ENV}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${env} ${emulator} ${TOOL} ${args}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL EXPECTED_STATUS)
    message(FATAL_ERROR "swde-export exited with ${status}, expected ${EXPECTED_STATUS}")
endif()

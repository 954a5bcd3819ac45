# Makes the Windows ZIP with CPack and checks that it holds the two programs and the
# read-me, and nothing else. Run by CTest with -DBINARY_DIR, -DCPACK and -DPACKAGE.
execute_process(COMMAND ${CPACK} -G ZIP -B ${BINARY_DIR}/package
                WORKING_DIRECTORY ${BINARY_DIR} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(zip ${BINARY_DIR}/package/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "no ${zip}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot list ${zip}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$|^$")
list(SORT entries)
set(expected ${PACKAGE}/LIESMICH.txt ${PACKAGE}/Lumvex.exe ${PACKAGE}/lumvex-extract.exe)
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "${zip} holds\n  ${entries}\nexpected\n  ${expected}")
endif()
message(STATUS "${zip}: ${entries}")

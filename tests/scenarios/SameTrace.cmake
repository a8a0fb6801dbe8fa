# Plays one scenario twice, each on a fresh preference store, and fails unless both runs pass and
# write the same trace byte for byte.
#   cmake -DPATROL=patrol -DWORK=dir -DSCRIPT=file.scenario "-DARGUMENTS=--scene;Gameplay" -P SameTrace.cmake
file(MAKE_DIRECTORY ${WORK})
foreach(run IN ITEMS first second)
    file(REMOVE_RECURSE ${WORK}/${run})
    execute_process(COMMAND ${PATROL} run --quiet --data-dir ${WORK}/${run} ${ARGUMENTS} --script ${SCRIPT}
                            --trace ${WORK}/${run}.trace
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the ${run} run of ${SCRIPT} did not pass (exit ${failed})")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.trace ${WORK}/second.trace
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "the two traces differ: ${WORK}/first.trace and ${WORK}/second.trace")
endif()
file(SIZE ${WORK}/first.trace size)
message(STATUS "both runs wrote the same trace (${size} bytes)")

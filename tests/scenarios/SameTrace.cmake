# Plays one scenario twice, each on a fresh preference store, and fails unless both runs pass and
# write the same trace byte for byte after its header.
#   cmake -DPATROL=patrol -DWORK=dir -DSCRIPT=file.scenario "-DARGUMENTS=--scene;Gameplay" -P SameTrace.cmake
foreach(run IN ITEMS first second)
    file(REMOVE_RECURSE ${WORK}/${run})
    execute_process(COMMAND ${PATROL} run --quiet --data-dir ${WORK}/${run} ${ARGUMENTS} --script ${SCRIPT}
                            --trace ${WORK}/${run}.trace
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the ${run} run of ${SCRIPT} did not pass (exit ${failed})")
    endif()
endforeach()
# The header names each run's own files; every event after it must be the same.
foreach(run IN ITEMS first second)
    file(READ ${WORK}/${run}.trace text)
    string(FIND "${text}" "\n" headerEnd)
    math(EXPR eventsStart "${headerEnd} + 1")
    string(SUBSTRING "${text}" ${eventsStart} -1 ${run}Events)
endforeach()
if(NOT firstEvents STREQUAL secondEvents)
    message(FATAL_ERROR "the two traces differ: ${WORK}/first.trace and ${WORK}/second.trace")
endif()
file(SIZE ${WORK}/first.trace size)
message(STATUS "both runs wrote the same trace (${size} bytes)")

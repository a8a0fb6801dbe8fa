# Fails unless docs/components.md is what `patrol describe --markdown` writes from the registry.
#   cmake -DPATROL=patrol -DDOC=docs/components.md -DOUT=file -P CurrentDoc.cmake
execute_process(COMMAND ${PATROL} describe --markdown OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "patrol describe --markdown failed (exit ${failed})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "${DOC} is out of date; write it again with: build/patrol describe --markdown > docs/components.md")
endif()

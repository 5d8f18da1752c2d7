# Runs one view console script and compares what it prints with the
# expected output, exactly.
#
#   cmake -DKLVADMIN=FILE -DDATA=DIR -DORG=ORGID -DVIEW=VIEWID
#         -DSCRIPT=FILE.klv -DEXPECTED=FILE.out -DACTUAL=FILE [-DUSER=USERID]
#         -P run_flow.cmake
#
# What is compared: standard output and standard error joined in the order
# written (the console flushes its output before each error line), then a
# last line "exit=N" with the console's exit status. On a difference the
# actual output is kept in ACTUAL and the difference printed.
foreach(v KLVADMIN DATA ORG VIEW SCRIPT EXPECTED ACTUAL)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_flow.cmake: ${v} is not set")
  endif()
endforeach()

# USER (optional): the flow signs on as this user (password KLV_PASSWORD)
# instead of the administrator.
set(_user)
if(DEFINED USER AND NOT USER STREQUAL "")
  set(_user --user ${USER})
endif()

execute_process(
  COMMAND ${KLVADMIN} --data ${DATA} view ${ORG} ${VIEW} ${_user} --script ${SCRIPT}
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  RESULT_VARIABLE rc)
string(APPEND out "exit=${rc}\n")
file(WRITE ${ACTUAL} "${out}")
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
  message(FATAL_ERROR "the output of ${SCRIPT} differs from ${EXPECTED} (actual output in ${ACTUAL})")
endif()

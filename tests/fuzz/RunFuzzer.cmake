# Runs one libFuzzer binary on a fresh copy of its seed corpus; any crash,
# leak or sanitizer report makes libFuzzer exit non-zero and fails the test.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${CORPUS})
# close_fd_mask=2: the reader's own messages on stderr would only slow it down.
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -close_fd_mask=2 -print_final_stats=1 ${CORPUS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${rc}")
endif()

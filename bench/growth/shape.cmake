# shape.cmake - runs the growth probe under callgrind and checks the shape of its figures: at
# 255 controls every operation costs at most 1.2 times what it costs at 1 control. Prints the
# table (instructions a control, or an operation) either way.
#   cmake -DVALGRIND=... -DPROBE=... -DOUTPUT=DIR -DRUNS=N -P shape.cmake
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(
  COMMAND ${VALGRIND} --tool=callgrind --collect-atstart=no
          --callgrind-out-file=${OUTPUT}/callgrind.out ${PROBE} --callgrind ${RUNS}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe failed under callgrind:\n${log}")
endif()

file(GLOB dumps ${OUTPUT}/callgrind.out.*)
foreach(dump IN LISTS dumps)
  file(STRINGS ${dump} trigger REGEX "^desc: Trigger: Client Request: ")
  file(STRINGS ${dump} summary REGEX "^summary: ")
  if(NOT trigger OR NOT summary)
    continue()
  endif()
  string(REGEX MATCH "Client Request: ([a-z-]+)/([0-9]+) ([0-9]+)" _ "${trigger}")
  set(op ${CMAKE_MATCH_1})
  set(controls ${CMAKE_MATCH_2})
  set(divisor ${CMAKE_MATCH_3})
  string(REGEX MATCH "summary: ([0-9]+)" _ "${summary}")
  math(EXPR figure "${CMAKE_MATCH_1} / ${divisor}")
  set(figure_${op}_${controls} ${figure})
endforeach()
# In the probe's order.
set(operations wininichange repaint key-first key-last new)

set(table "| Operation | 1 control | 16 controls | 255 controls | 255 / 1 |\n|---|--:|--:|--:|--:|\n")
set(failures "")
foreach(op IN LISTS operations)
  foreach(n 1 16 255)
    if(NOT DEFINED figure_${op}_${n})
      message(FATAL_ERROR "no figure for ${op} at ${n} controls")
    endif()
  endforeach()
  math(EXPR ratio100 "100 * ${figure_${op}_255} / ${figure_${op}_1}")
  math(EXPR whole "${ratio100} / 100")
  math(EXPR cents "${ratio100} % 100")
  if(cents LESS 10)
    set(cents "0${cents}")
  endif()
  string(APPEND table
         "| ${op} | ${figure_${op}_1} | ${figure_${op}_16} | ${figure_${op}_255} | ${whole}.${cents} |\n")
  if(ratio100 GREATER 120)
    string(APPEND failures " ${op}")
  endif()
endforeach()
message("${table}")
if(failures)
  message(FATAL_ERROR "at 255 controls more than 1.2 times the cost at 1 control:${failures}")
endif()

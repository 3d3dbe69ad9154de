# check_scenario.cmake - runs one scenario script (cmake -DVESKOT=... -DSCRIPT=... -DWORKDIR=...
# -DEXAMPLES=... -P) in WORKDIR, made anew with a copy of the form files beside the script
# and in EXAMPLES, and compares its standard output, exit status and standard error (and the
# files named in <script>.same) with the expected files next to the script; a differing
# output is shown as a unified diff.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME)

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(GLOB forms ${dir}/*.frm ${EXAMPLES}/*.frm)
if(forms)
  file(COPY ${forms} DESTINATION ${WORKDIR})
endif()

execute_process(
  COMMAND ${VESKOT} script ${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
# Error messages name the script by the path it was given; expectations name it bare.
string(REPLACE "${dir}/" "" errors "${errors}")

set(expected_status 0)
if(EXISTS ${SCRIPT}.status)
  file(STRINGS ${SCRIPT}.status expected_status LIMIT_COUNT 1)
endif()
set(expected_errors "")
if(EXISTS ${SCRIPT}.err)
  file(READ ${SCRIPT}.err expected_errors)
endif()

# Without the Windows raster fonts (fonts-wine) the stand-in says so once on standard error;
# the scenarios that measure text then do not run (fonts.bitmap_present), the others must
# show the same without them.
string(REGEX REPLACE "veskot: no Windows raster fonts in [^\n]*\n" "" errors "${errors}")

set(failed FALSE)

# Shows how text differs from the expected file, with the actual text kept in WORKDIR.
function(show_difference expected_file text suffix)
  set(actual_file ${WORKDIR}/${name}${suffix}.actual)
  file(WRITE ${actual_file} "${text}")
  find_program(DIFF diff)
  if(DIFF AND EXISTS ${expected_file})
    execute_process(COMMAND ${DIFF} -u --label ${name}${suffix} --label actual
                            ${expected_file} ${actual_file})
  else()
    message("actual ${suffix} (kept in ${actual_file}):\n${text}")
  endif()
endfunction()

if(NOT EXISTS ${SCRIPT}.out)
  message("missing expected output ${name}.out")
  show_difference(${SCRIPT}.out "${actual}" .out)
  set(failed TRUE)
else()
  file(READ ${SCRIPT}.out expected)
  if(NOT actual STREQUAL expected)
    message("standard output differs from ${name}.out:")
    show_difference(${SCRIPT}.out "${actual}" .out)
    set(failed TRUE)
  endif()
endif()

if(NOT status STREQUAL expected_status)
  message("exit status ${status}, expected ${expected_status}")
  set(failed TRUE)
endif()

if(NOT errors STREQUAL expected_errors)
  message("standard error differs from the expected:")
  show_difference(${SCRIPT}.err "${errors}" .err)
  set(failed TRUE)
endif()

# <script>.same: lines "EXPECTED ACTUAL", a file next to the script and one the script wrote
# in WORKDIR, which must be equal byte for byte.
if(EXISTS ${SCRIPT}.same)
  file(STRINGS ${SCRIPT}.same pairs)
  foreach(pair IN LISTS pairs)
    separate_arguments(files UNIX_COMMAND "${pair}")
    list(GET files 0 expected_file)
    list(GET files 1 actual_file)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/${expected_file}
                            ${WORKDIR}/${actual_file}
                    RESULT_VARIABLE different)
    if(different)
      message("${actual_file} differs from ${expected_file}")
      set(failed TRUE)
    endif()
  endforeach()
endif()

if(failed)
  message(FATAL_ERROR "scenario ${name} failed")
endif()

# Installs the build BUILD into a prefix under WORK, moves the prefix elsewhere (nothing may point
# back at the build or the source tree), and plays SCRIPT with the installed program from a folder
# of its own. Then takes a file out of the installed data: the program must now fail naming the
# installed file, which shows it read the prefix and not SOURCE_DATA.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
set(staged ${WORK}/staged)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${staged}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
set(prefix ${WORK}/moved/prefix)
file(MAKE_DIRECTORY ${WORK}/moved)
file(RENAME ${staged} ${prefix})

foreach(f bin/marchlands
          share/marchlands/campaign.json share/marchlands/maps/map0.json share/marchlands/art/ui/flag.svg
          share/marchlands/audio/clips.txt
          share/applications/marchlands.desktop
          share/icons/hicolor/scalable/apps/marchlands.svg)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE wavs ${prefix}/share/marchlands/audio/*.wav)
list(LENGTH wavs nwav)
if(nwav EQUAL 0)
  message(FATAL_ERROR "no sound clips installed")
endif()
file(STRINGS ${prefix}/share/applications/marchlands.desktop entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=marchlands" "Icon=marchlands" "Name=Marchlands")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}")
  endif()
endforeach()

set(run ${prefix}/bin/marchlands --headless --seed 5 --script ${SCRIPT} --data-dir ${WORK}/save)
execute_process(COMMAND ${run} --dump ${WORK}/elsewhere/dump.json WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK}/elsewhere/dump.json dump)
string(JSON turn GET "${dump}" turn)
string(JSON year GET "${dump}" year)
if(NOT turn EQUAL 1 OR NOT year STREQUAL "A.D 1185")
  message(FATAL_ERROR "the installed game did not play its turn (turn ${turn}, ${year})")
endif()

file(REMOVE ${prefix}/share/marchlands/campaign.json)
execute_process(COMMAND ${run} WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "${prefix}/share/marchlands/campaign.json" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "without its installed campaign.json the game should fail naming it (exit ${rc}):\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})

# Copies the game's text data into the game folder:
#   cmake -DSOURCE=<data> -DTARGET=<game>/data -DMERGE=<merge_config> -P copy_data.cmake
# Every file is copied over, except config.xml: it is the player's once the
# game has saved it, so merge_config copies it only when the game folder has
# none and otherwise merges the shipped keys into the saved file.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
file(MAKE_DIRECTORY "${TARGET}")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE}/${entry}")
    file(MAKE_DIRECTORY "${TARGET}/${entry}")
  elseif(NOT entry STREQUAL "config.xml")
    get_filename_component(folder "${TARGET}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOURCE}/${entry}" "${TARGET}/${entry}")
  endif()
endforeach()
execute_process(COMMAND "${MERGE}" "${SOURCE}/config.xml" "${TARGET}/config.xml" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "merge_config failed on ${TARGET}/config.xml")
endif()

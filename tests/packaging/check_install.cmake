# cmake -DBUILD_DIR=... -DWORK_DIR=... -DCHECK=files|names -DGUI=0|1 -DMAN_PAGE=0|1 -P <this>
#
# Installs BUILD_DIR into a fresh prefix under WORK_DIR, then checks either that the prefix holds
# exactly the package's files (CHECK=files) or that the launcher entry, the AppStream data and the
# icons name one application (CHECK=names). The prefix is removed when the check passes and kept
# for a look when it fails.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/usr)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status}):\n${log}")
endif()

set(failures)

if(CHECK STREQUAL "files")
  set(expected
    bin/velmora-cli
    share/doc/velmora/changelog.gz
    share/doc/velmora/copyright
    share/velmora/vlm_data.db)
  if(GUI)
    list(APPEND expected
      bin/velmora
      share/applications/jp.velmora.Velmora.desktop
      share/icons/hicolor/256x256/apps/velmora.png
      share/icons/hicolor/scalable/apps/velmora.svg
      share/man/man1/velmora.1.gz
      share/metainfo/jp.velmora.Velmora.metainfo.xml)
  endif()
  if(MAN_PAGE)
    list(APPEND expected share/man/man1/velmora-cli.1.gz)
  endif()

  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  set(unexpected ${installed})
  list(REMOVE_ITEM unexpected ${expected})
  foreach(path IN LISTS missing)
    list(APPEND failures "missing: ${path}")
  endforeach()
  foreach(path IN LISTS unexpected)
    list(APPEND failures "not in the package: ${path}")
  endforeach()

  # A file that holds no bytes installs fine and is still broken.
  foreach(path IN LISTS expected)
    if(EXISTS ${prefix}/${path})
      file(SIZE ${prefix}/${path} size)
      if(size EQUAL 0)
        list(APPEND failures "empty: ${path}")
      endif()
    endif()
  endforeach()
  # Packaging tools read these as gzip by their names.
  foreach(path IN LISTS expected)
    if(path MATCHES "\\.gz$" AND EXISTS ${prefix}/${path})
      file(READ ${prefix}/${path} magic LIMIT 2 HEX)
      if(NOT magic STREQUAL "1f8b")
        list(APPEND failures "not gzip data: ${path}")
      endif()
    endif()
  endforeach()

elseif(CHECK STREQUAL "names")
  file(GLOB desktop_files RELATIVE ${prefix}/share/applications ${prefix}/share/applications/*)
  list(LENGTH desktop_files desktop_count)
  if(NOT desktop_count EQUAL 1)
    message(FATAL_ERROR "one launcher entry expected in share/applications, found: ${desktop_files}")
  endif()
  string(REGEX REPLACE "\\.desktop$" "" desktop_id "${desktop_files}")

  file(STRINGS ${prefix}/share/applications/${desktop_files} icon_line REGEX "^Icon=")
  file(STRINGS ${prefix}/share/applications/${desktop_files} exec_line REGEX "^Exec=")
  string(REGEX REPLACE "^Icon=" "" desktop_icon "${icon_line}")
  string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec_program "${exec_line}")
  if(desktop_icon STREQUAL "")
    list(APPEND failures "the launcher entry names no icon")
  endif()
  if(NOT EXISTS ${prefix}/bin/${exec_program} OR IS_DIRECTORY ${prefix}/bin/${exec_program})
    list(APPEND failures "the launcher entry starts '${exec_program}', which is not in bin/")
  endif()

  # AppStream finds the metadata by the file name and the launcher entry by <launchable>.
  set(metainfo ${prefix}/share/metainfo/${desktop_id}.metainfo.xml)
  if(NOT EXISTS ${metainfo})
    message(FATAL_ERROR "no share/metainfo/${desktop_id}.metainfo.xml for ${desktop_files}")
  endif()
  file(READ ${metainfo} xml)
  string(REGEX MATCH "<id>([^<]*)</id>" _ "${xml}")
  set(metainfo_id "${CMAKE_MATCH_1}")
  string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${xml}")
  set(launchable "${CMAKE_MATCH_1}")
  string(REGEX MATCH "<icon type=\"stock\">([^<]*)</icon>" _ "${xml}")
  set(metainfo_icon "${CMAKE_MATCH_1}")
  if(NOT metainfo_id STREQUAL desktop_id)
    list(APPEND failures "metainfo <id> '${metainfo_id}' is not the launcher entry's '${desktop_id}'")
  endif()
  if(NOT launchable STREQUAL "${desktop_id}.desktop")
    list(APPEND failures "metainfo launches '${launchable}', not '${desktop_id}.desktop'")
  endif()
  if(NOT metainfo_icon STREQUAL desktop_icon)
    list(APPEND failures "metainfo icon '${metainfo_icon}' is not the launcher entry's '${desktop_icon}'")
  endif()

  set(hicolor ${prefix}/share/icons/hicolor)
  foreach(icon scalable/apps/${desktop_icon}.svg 256x256/apps/${desktop_icon}.png)
    if(NOT EXISTS ${hicolor}/${icon})
      list(APPEND failures "no icon share/icons/hicolor/${icon} for Icon=${desktop_icon}")
    endif()
  endforeach()
  # The theme trusts the folder name; a PNG of another size there shows blurred or cut.
  set(png ${hicolor}/256x256/apps/${desktop_icon}.png)
  if(EXISTS ${png})
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 16 dimensions)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      list(APPEND failures "${png} is not a PNG")
    elseif(NOT dimensions STREQUAL "0000010000000100")
      list(APPEND failures "${png} is not 256 x 256 (IHDR ${dimensions})")
    endif()
  endif()

else()
  message(FATAL_ERROR "CHECK must be files or names, not '${CHECK}'")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "install tree ${prefix}:\n  ${text}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})

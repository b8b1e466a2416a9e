# Installs the build into a scratch DESTDIR and checks that each file lands where a Linux desktop
# looks for it. Run by ctest:  cmake -DBUILD_DIR=... -DAPP_ID=... -P check_install.cmake
foreach(required BUILD_DIR APP_ID)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

set(root "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${root}")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(share "${root}/usr/share")
set(expected
    "${root}/usr/bin/ravnel-player"
    "${share}/applications/${APP_ID}.desktop"
    "${share}/metainfo/${APP_ID}.metainfo.xml"
    "${share}/man/man1/ravnel-player.1")
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
set(missing "")
foreach(path IN LISTS expected)
  if(NOT EXISTS "${path}")
    list(APPEND missing "${path}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "not installed:\n  ${missing}")
endif()

execute_process(COMMAND test -x "${root}/usr/bin/ravnel-player" RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "the installed player is not executable")
endif()

# The entry must start the installed binary and name the installed icon; the metainfo must point at the entry.
file(READ "${share}/applications/${APP_ID}.desktop" entry)
foreach(line "Exec=ravnel-player %F" "Icon=${APP_ID}" "MimeType=audio/mpeg;audio/x-mpegurl;audio/mpegurl;application/vnd.apple.mpegurl;inode/directory;" "Categories=AudioVideo;Audio;Player;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line: ${line}")
  endif()
endforeach()
file(READ "${share}/metainfo/${APP_ID}.metainfo.xml" metainfo)
foreach(part "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
  string(FIND "${metainfo}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo lacks: ${part}")
  endif()
endforeach()

file(REMOVE_RECURSE "${root}")
message(STATUS "installed tree complete")

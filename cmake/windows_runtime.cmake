# The DLLs a Windows build needs beside its programs: MinGW's runtime, libzip with zlib, and
# Qt's with its platform and style plugins when the window is built. Copied into the build
# folder, so that programs and tests run there under Wine, and installed with the programs, so
# that the installed folder is the one users unzip.
set(mingw x86_64-w64-mingw32)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE velmora_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(velmora_gcc_dir ${velmora_libstdcxx} DIRECTORY)
set(velmora_runtime_dlls
  ${velmora_gcc_dir}/libstdc++-6.dll
  ${velmora_gcc_dir}/libgcc_s_seh-1.dll
  /usr/${mingw}/lib/libwinpthread-1.dll
  /usr/${mingw}/lib/zlib1.dll)
find_file(velmora_libzip_dll libzip.dll PATH_SUFFIXES bin REQUIRED)
list(APPEND velmora_runtime_dlls ${velmora_libzip_dll})

set(velmora_qt_plugins)
if(VELMORA_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  foreach(module Core Gui Widgets)
    list(APPEND velmora_runtime_dlls $<TARGET_FILE:Qt6::${module}>)
  endforeach()
  set(velmora_qt_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
  get_target_property(velmora_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(velmora_qt_prefix ${velmora_qt_core_dll} DIRECTORY)
  get_filename_component(velmora_qt_prefix ${velmora_qt_prefix} DIRECTORY)
endif()

add_custom_target(velmora_runtime_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${velmora_runtime_dlls} ${CMAKE_BINARY_DIR}
  COMMENT "Copying the runtime DLLs beside the programs")
install(FILES ${velmora_runtime_dlls} DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/db/vlm_data.db DESTINATION db)
foreach(plugin IN LISTS velmora_qt_plugins)
  get_filename_component(folder ${plugin} DIRECTORY)
  add_custom_command(TARGET velmora_runtime_dlls POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${velmora_qt_prefix}/plugins/${plugin}
            ${CMAKE_BINARY_DIR}/${folder})
  install(FILES ${velmora_qt_prefix}/plugins/${plugin} DESTINATION ${folder})
endforeach()

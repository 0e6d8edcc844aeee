# The page's program: the game on the page's canvas, its assets and font packaged beside it, its
# save on IDBFS (web/index.html starts it).
target_sources(sg_render PRIVATE ${CMAKE_SOURCE_DIR}/web/stb_truetype.cpp)
add_executable(stuntgame_web app/main.cpp)
target_link_libraries(stuntgame_web PRIVATE sg_app ${SG_PLATFORM_LINK})
# The renderer's fonts (text, display, body, icons: platform/render/font.h), at the paths it opens.
set(SG_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
             /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
             /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
             /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
set(SG_FONT_PRELOADS)
foreach(font ${SG_FONTS})
  list(APPEND SG_FONT_PRELOADS "SHELL:--preload-file ${font}@${font}")
endforeach()
target_link_options(stuntgame_web PRIVATE -sFORCE_FILESYSTEM=1 -lidbfs.js -sMODULARIZE=0 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=callMain,FS -sOFFSCREENCANVAS_SUPPORT=0
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  ${SG_FONT_PRELOADS}
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/sdl_audio_shim.js")
# The page's folder: our page, the program's JS, wasm, worker and packaged assets.
set_target_properties(stuntgame_web PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page
                                               LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/sdl_audio_shim.js)
add_custom_command(TARGET stuntgame_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/page/index.html)

# The module layers, bottom up, in the order of the link graph: a folder's layer is one above the
# highest layer it links. Every library takes the layer of the longest folder prefix listed here.
# A library may link only libraries of its own layer or below; any other link stops the configure
# step unless ORVIX_LAYER_EXCEPTIONS lists it with its reason. README.md's folder table follows
# this order.
if(NOT ORVIX_LAYER_CHECK_MODE)
  set(ORVIX_LAYER_CHECK_MODE FATAL_ERROR)
endif()
set(ORVIX_LAYERS
  # 0: the engine core, benchmark reporting and the platform pieces that need nothing of ours,
  # the loopback server among them
  "bench" 0
  "engine/core" 0
  "platform/guid" 0
  "platform/http/server" 0
  "platform/zip" 0
  # 1: the engine's files and UI toolkit, the platform's codecs, HTTP and serialisation, the
  # shell's navigation ids and pools
  "audio/api" 1
  "engine/io" 1
  "engine/ui" 1
  "platform/http" 1
  "platform/libav" 1
  "platform/nrbf" 1
  "shell/navigation" 1
  "shell/utils" 1
  # 2: drawing, animation and test support; the platform's audio, video, OS and device stand-ins;
  # the pad samples
  "engine/anim" 2
  "engine/fx" 2
  "engine/render" 2
  "engine/testing" 2
  "pad/samples" 2
  "platform/android" 2
  "platform/audio" 2
  "platform/os" 2
  "platform/video" 2
  # 3: the kits' base and the SDK stand-ins over the engine and the platform
  "engine/audio" 3
  "engine/host" 3
  "engine/ui/kit" 3 # the screens' builders, over the toolkit and the renderer's made sprites
  "foundation/base" 3
  "platform/sdk" 3
  "platform/tonvex" 3 # with the Java surface (headers only) it and its scripted twin are built over
  "shell/utils/ui" 3
  # 4: the kits, the lesson model and the shell's own services over the base kit
  "audio/android" 4
  "audio/engine" 4
  "foundation/abtest" 4
  "foundation/account" 4
  "foundation/ads" 4
  "foundation/eventkit" 4
  "foundation/files" 4
  "foundation/remoteconfig" 4
  "lessons/engine" 4
  "screens_kit/page" 4
  "services/push" 4
  "shell/admin" 4
  "shell/config" 4
  "shell/i18n" 4
  "shell/rating" 4
  "shell/settings" 4
  # 5: the UI kit, the pack content, the screens kit's supply and the screen framework
  "foundation/demo" 5
  "foundation/ui" 5
  "pad/content" 5
  "screens_kit/animation" 5
  "screens_kit/supply" 5
  "shell/screens" 5
  # 6: the audio services, the lesson widgets, the analytics contract and the screens kit's views
  "audio/services" 6
  "pad/lessonwidgets" 6
  "screens_kit/view" 6
  "services/events" 6
  "shell/devtools" 6
  # 7: the reminders, the screens kit's display and the sample manager
  "pad/sample_manager" 7
  "screens_kit/display" 7
  "shell/engagement" 7
  # 8: the lesson manager, progression, the performances and the screens kit's bridge over the
  # analytics contract
  "lessons/progression" 8
  "lessons/services" 8
  "pad/scene" 8
  "pad/settings" 8
  "performances/core" 8
  "screens_kit/bridge" 8
  # 9: the pad's controls, the progress screen, the preview, and the A/B tests and ads over the
  # screens kit's bridge
  "lessons/progress" 9
  "pad/controls" 9
  "pad/preview" 9
  "services/abtest" 9
  "services/ads" 9
  "services/analytics" 9
  # 10: first-time guidance, what the lesson and performance screens share, and the pad screen
  "lessons/guidance" 10
  "lessons/ui" 10
  "pad/screen" 10
  "performances/screens" 10
  # 11: the screens over the pad screen and the guidance
  "catalogue" 11
  "lessons/list" 11
  "lessons/result" 11
  "onboarding" 11
  "pad/guidance" 11
  # 12: the composition roots over every screen
  "app/composition" 12
  "catalogue/suggestion" 12
  # 13: the launch
  "app/launch" 13
  # 14: main() and the programs beside the app: the local back end and the build's content tools
  "app" 14
  "backend" 14
  "tools" 14
)

# "<library> -> <library>: why". Links that point up; none is left, and a new one needs its reason.
set(ORVIX_LAYER_EXCEPTIONS
)

# "<file> -> <included header>: why". Includes of a library the file's library does not link, or
# of a higher layer; the header is an interface, used without its library's code.
set(ORVIX_INCLUDE_EXCEPTIONS
  "pad/content/CatalogConfigManager.h -> screens_kit/bridge/DynamicScreenHelper.h: the catalogue's start waits on the screens kit's readiness through its interface; the composition root hands it the kit"
)

# The libraries a library links: a library of headers only links through its interface.
function(orvix_links_of target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(deps ${target} LINK_LIBRARIES)
  endif()
  set(${out} "${deps}" PARENT_SCOPE)
endfunction()

function(orvix_layer_of target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  set(best -1)
  set(bestLength 0)
  list(LENGTH ORVIX_LAYERS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ORVIX_LAYERS ${i} prefix)
    list(GET ORVIX_LAYERS ${j} layer)
    string(LENGTH "${prefix}" length)
    if((rel STREQUAL prefix OR rel MATCHES "^${prefix}/") AND length GREATER bestLength)
      set(best ${layer})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# Checks every library registered by orvix_library; called once all folders are added.
function(orvix_check_layers)
  get_property(libraries GLOBAL PROPERTY ORVIX_LIBRARIES)
  set(problems "")
  foreach(target IN LISTS libraries)
    orvix_layer_of(${target} layer)
    if(layer LESS 0)
      string(APPEND problems "\n  ${target}: its folder is in no layer of cmake/Layers.cmake")
      continue()
    endif()
    orvix_links_of(${target} deps)
    if(NOT deps)
      continue()
    endif()
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST libraries)
        continue()
      endif()
      orvix_layer_of(${dep} depLayer)
      if(depLayer GREATER layer)
        set(listed FALSE)
        foreach(entry IN LISTS ORVIX_LAYER_EXCEPTIONS)
          if(entry MATCHES "^${target} -> ${dep}:")
            set(listed TRUE)
          endif()
        endforeach()
        if(NOT listed)
          string(APPEND problems "\n  ${target} (layer ${layer}) links ${dep} (layer ${depLayer})")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(${ORVIX_LAYER_CHECK_MODE} "Links that point to a higher layer:${problems}\n"
            "Link downwards (through an interface of the lower layer), or list the link in "
            "ORVIX_LAYER_EXCEPTIONS of cmake/Layers.cmake with its reason.")
  endif()
  orvix_write_modules("${libraries}")
endfunction()

# The target's own source files, relative to the tree's root and quoted for the JSON list.
function(orvix_sources_of target dir out)
  get_target_property(files ${target} SOURCES)
  if(NOT files)
    set(files "")
  endif()
  set(quoted "")
  foreach(file IN LISTS files)
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${dir}/${file}")
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
    list(APPEND quoted "\"${rel}\"")
  endforeach()
  list(JOIN quoted ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# build/modules.json: every library's folder, layer, own sources and every library it links, directly or not,
# for scripts/check-includes.py and scripts/check-readme-folders.py.
function(orvix_write_modules libraries)
  set(json "{\"exceptions\": [")
  set(first TRUE)
  foreach(entry IN LISTS ORVIX_INCLUDE_EXCEPTIONS)
    string(REGEX REPLACE ":.*" "" pair "${entry}")
    if(NOT first)
      string(APPEND json ", ")
    endif()
    set(first FALSE)
    string(APPEND json "\"${pair}\"")
  endforeach()
  string(APPEND json "],\n\"modules\": {")
  set(first TRUE)
  foreach(target IN LISTS libraries)
    set(closure "")
    set(work ${target})
    while(work)
      list(POP_FRONT work current)
      orvix_links_of(${current} deps)
      if(NOT deps)
        continue()
      endif()
      foreach(dep IN LISTS deps)
        if(dep IN_LIST libraries AND NOT dep IN_LIST closure)
          list(APPEND closure ${dep})
          list(APPEND work ${dep})
        endif()
      endforeach()
    endwhile()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    list(TRANSFORM closure PREPEND "\"")
    list(TRANSFORM closure APPEND "\"")
    list(JOIN closure ", " links)
    if(NOT first)
      string(APPEND json ",")
    endif()
    set(first FALSE)
    orvix_layer_of(${target} layer)
    orvix_sources_of(${target} ${dir} sources)
    string(APPEND json "\n  \"${target}\": {\"folder\": \"${rel}\", \"layer\": ${layer}, \"links\": [${links}], "
           "\"sources\": [${sources}]}")
  endforeach()
  string(APPEND json "\n}}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/modules.json "${json}")
endfunction()

# The module layers, bottom up: every library takes the layer of the longest folder prefix listed
# here, unless ORVIX_LAYER_TARGETS places it apart. A library may link only libraries of its own
# layer or below; any other link stops the configure step unless ORVIX_LAYER_EXCEPTIONS lists it
# with its reason. README.md's folder table follows this order.
if(NOT ORVIX_LAYER_CHECK_MODE)
  set(ORVIX_LAYER_CHECK_MODE FATAL_ERROR)
endif()
set(ORVIX_LAYERS
  "bench"         0   # benchmark reporting, below everything it measures
  "engine"        0   # the game-engine layer
  "platform"      10  # the desktop stand-ins of the device's platform and its SDKs
  "engine/audio"  15  # the engine's own audio sources: they follow the mixer the platform announces
  "foundation"    20  # the kits
  "shell"         30  # the app shell
  "audio"         40  # the audio engine
  "pad"           50  # sample packs and pad play
  "lessons"       60
  "performances"  70
  "catalogue"     80
  "services"      90  # analytics, A/B tests, ads and push
  "screens_kit"   100 # server-driven screens and their bridges
  "onboarding"    105 # the app's onboarding inside the screens kit's, over the services it calls
  "backend"       110 # the local back end and the build's content tools
  "tools"         110
  "app"           120 # main() and the composition of the scenes
)

# Libraries placed apart from their folder, with the reason.
set(ORVIX_LAYER_TARGETS
  # The pack, sample and lesson data that every subsystem from the audio engine up names.
  "orvix_pad_content"      35
  "orvix_pad_samples"      35
  "orvix_lessons_engine"   35
  # The analytics contract every subsystem calls (EventManager, AmplitudeSender), over that data.
  "orvix_services_events"  37
  # The reminders report openings through that contract and name the pack of the lesson left.
  "orvix_shell_engagement" 38
)

# "<library> -> <library>: why". Links that point up today; each is a known debt, listed so that
# no new one comes in unseen.
set(ORVIX_LAYER_EXCEPTIONS
  "orvix_pad_controls -> orvix_performances_core: the navigation bar starts and stops a take"
  "orvix_pad_screen -> orvix_services_abtest: the pad screen offers the new first-time hints behind their A/B flag"
  "orvix_lessons_ui -> orvix_services_abtest: the lesson screens read the A/B tests"
  "orvix_lessons_ui -> orvix_services_ads: the lesson screens show the interstitial and keep the banner's room"
  "orvix_catalogue -> orvix_services_ads: the catalogue's screens show the interstitial and keep the banner's room"
  "orvix_performances_screens -> orvix_services_ads: the saved take's screen shows the interstitial"
  "orvix_pad_controls -> orvix_lessons_services: the navigation bar shows the lesson's name and progress; the lesson manager's interface shares its folder with its implementation"
  "orvix_pad_lessonwidgets -> orvix_lessons_services: the pads' lesson widgets follow the lesson manager's steps; its interface shares its folder with its implementation"
  "orvix_pad_screen -> orvix_lessons_services: the pad presenter runs the lesson flow; the lesson manager's interface shares its folder with its implementation"
  "orvix_pad_screen -> orvix_services_ads: the pad screen keeps the banner's room, asked of the ad rules"
  "orvix_pad_screen -> orvix_lessons_guidance: the pad presenter offers the first-time hints; their interfaces share their folder with the overlays"
  "orvix_pad_guidance -> orvix_lessons_guidance: the interruption overlay over the pads is the view of its presenter"
  "orvix_lessons_guidance -> orvix_services_ads: the incentive popup hides the banner while it shows"
  "orvix_services_ads -> orvix_screens_kit_bridge: the ad rules hold the consent dialog back while the screens kit's onboarding runs"
  "orvix_services_abtest -> orvix_screens_kit_bridge: the A/B tests read the screens kit's variant"
)

# "<file> -> <included header>: why". Includes of a module the file's module does not link; the
# header is an interface, used without its module's code.
set(ORVIX_INCLUDE_EXCEPTIONS
  "pad/content/CatalogConfigManager.h -> screens_kit/bridge/DynamicScreenHelper.h: the catalogue's start waits on the screens kit's readiness through its interface; the composition root hands it the kit"
)

function(orvix_layer_of target out)
  list(FIND ORVIX_LAYER_TARGETS "${target}" placed)
  if(placed GREATER_EQUAL 0)
    math(EXPR at "${placed} + 1")
    list(GET ORVIX_LAYER_TARGETS ${at} layer)
    set(${out} ${layer} PARENT_SCOPE)
    return()
  endif()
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
    get_target_property(deps ${target} LINK_LIBRARIES)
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

# build/modules.json: every library's folder, layer and every library it links, directly or not,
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
      get_target_property(deps ${current} LINK_LIBRARIES)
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
    string(APPEND json "\n  \"${target}\": {\"folder\": \"${rel}\", \"layer\": ${layer}, \"links\": [${links}]}")
  endforeach()
  string(APPEND json "\n}}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/modules.json "${json}")
endfunction()

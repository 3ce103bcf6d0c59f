# Qt's code generation (moc for Q_OBJECT classes, uic for the forms in
# forms/) for the targets that use Qt and for no other.
#
# zor_generate_qt_code() runs once every target is declared: a target uses
# Qt when it links a Qt library, directly or through one of the project's
# own libraries. The Qt-free libraries and programs, and their tests, thus
# build without a code-generation step.

# Sets ${out} to TRUE when target links Qt, directly or through the
# project's own libraries.
function(zor_links_qt target out)
  get_property(known GLOBAL PROPERTY ZOR_LINKS_QT_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY ZOR_LINKS_QT_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Marked first, so that a cycle among libraries ends.
  set_property(GLOBAL PROPERTY ZOR_LINKS_QT_${target} FALSE)
  set(result FALSE)
  get_target_property(type ${target} TYPE)
  set(libraries "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libraries ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND libraries ${interface})
  endif()
  foreach(library IN LISTS libraries)
    if(library MATCHES "^Qt6::")
      set(result TRUE)
      break()
    endif()
    if(TARGET ${library})
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        zor_links_qt(${library} linked)
        if(linked)
          set(result TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ZOR_LINKS_QT_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The targets declared in directory and the directories below it.
function(zor_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zor_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zor_generate_qt_code)
  zor_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    zor_links_qt(${target} uses_qt)
    if(uses_qt)
      set_target_properties(${target} PROPERTIES
        AUTOMOC ON
        AUTOUIC ON
        AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/forms)
    endif()
  endforeach()
endfunction()

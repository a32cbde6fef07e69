# The shader file next to each program is the same file as the one in the
# source tree: a symbolic link to it, so a save to assets/Kelmira.glsl reaches
# both running programs and no build ever writes over an edit. Where no link
# can be made (Windows without the right to make them), or with
# KELMIRA_SHADER_FILE_COPY=ON, it is a copy that each build refreshes when the
# source has changed, but only while the copy is still the one the build wrote
# (the record beside it keeps that copy's SHA-256).
#
# A file in the way that the build did not make, such as an older build's copy
# a student has edited, is kept as it is, with a warning that says which file
# and what to do; it is replaced only when it is identical to the source.
#
# Included, it defines kelmira_shader_file(TARGET SOURCE): before each build
# of TARGET, SOURCE is put next to it under its own name. Run as a script
# (cmake -P) with SOURCE, DEST, RECORD and COPY set, it does that once.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  option(KELMIRA_SHADER_FILE_COPY "Copy the shader file next to the programs instead of linking it" OFF)
  set(kelmira_shader_file_script "${CMAKE_CURRENT_LIST_FILE}")

  function(kelmira_shader_file target source)
    get_filename_component(name "${source}" NAME)
    # Where the program is built (the generator's default: nothing here sets
    # an output directory); not $<TARGET_FILE_DIR>, which would make this
    # step depend on the target it comes before.
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
      set(dir "${dir}/$<CONFIG>")
    endif()
    add_custom_target(${target}_shader_file
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DDEST=${dir}/${name}
              -DRECORD=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_shader_file$<CONFIG>.made
              -DCOPY=${KELMIRA_SHADER_FILE_COPY} -P ${kelmira_shader_file_script}
      VERBATIM)
    add_dependencies(${target} ${target}_shader_file)
  endfunction()
  return()
endif()

cmake_minimum_required(VERSION 3.16)
get_filename_component(dir "${DEST}" DIRECTORY)
get_filename_component(name "${DEST}" NAME)
# Our temporary file, renamed into place once whole.
set(temp "${dir}/.${name}.new")

if(NOT EXISTS "${SOURCE}" OR IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} is missing: there is no shader file to put next to the program.")
endif()
file(SHA256 "${SOURCE}" source_hash)
# What this step last made at DEST: "link <target>" or "copy <sha256>".
set(made "")
if(EXISTS "${RECORD}")
  file(READ "${RECORD}" made)
  string(STRIP "${made}" made)
endif()

# remember(WHAT): the record, written whole or not at all.
function(remember what)
  if(what STREQUAL made)
    return()
  endif()
  file(WRITE "${RECORD}.new" "${what}\n")
  file(RENAME "${RECORD}.new" "${RECORD}")
endfunction()

# keep(WHY): leaves DEST as it is and says so (at every build, until it is dealt with).
function(keep why)
  message(WARNING "${DEST} ${why}, so the build leaves it as it is: "
    "the programs run in ${dir} read it, not ${SOURCE}. To use ${SOURCE} there again, "
    "copy what you want to keep into ${SOURCE}, delete ${DEST} and build again.")
endfunction()

# put(WHAT): moves the temporary file onto DEST, which is absent or the
# build's own, records WHAT it is and sets placed.
function(put what)
  set(placed FALSE PARENT_SCOPE)
  if(dest_absent AND NOT CMAKE_VERSION VERSION_LESS 3.21)
    file(RENAME "${temp}" "${DEST}" NO_REPLACE RESULT failed)
    # NO_REPLACE may link the new name and leave the old one.
    file(REMOVE "${temp}")
    if(failed)
      message(WARNING "${DEST} appeared while the build was making it: left as it is.")
      return()
    endif()
  else()
    file(RENAME "${temp}" "${DEST}")
  endif()
  remember("${what}")
  set(placed TRUE PARENT_SCOPE)
endfunction()

set(dest_absent FALSE)
set(dest_hash "")
if(IS_SYMLINK "${DEST}")
  file(READ_SYMLINK "${DEST}" target)
  if(target STREQUAL SOURCE)
    return()
  endif()
  if(NOT made STREQUAL "link ${target}")
    keep("is a symbolic link to ${target}, which the build did not make")
    return()
  endif()
  # A link the build made to where the source was before: made anew below.
elseif(IS_DIRECTORY "${DEST}")
  keep("is a folder")
  return()
elseif(EXISTS "${DEST}")
  file(SHA256 "${DEST}" dest_hash)
  if(NOT dest_hash STREQUAL source_hash AND NOT made STREQUAL "copy ${dest_hash}")
    if(made MATCHES "^copy ")
      keep("has changed since the build copied ${SOURCE} there")
    else()
      keep("differs from ${SOURCE} and was not written by this build (an older build's copy, edited?)")
    endif()
    return()
  endif()
  # Identical to the source, or the copy the build wrote last: nothing of a
  # student's is in it.
else()
  set(dest_absent TRUE)
  file(MAKE_DIRECTORY "${dir}")
endif()

file(REMOVE "${temp}")
if(NOT COPY)
  file(CREATE_LINK "${SOURCE}" "${temp}" SYMBOLIC RESULT failed)
  if(NOT failed)
    put("link ${SOURCE}")
    return()
  endif()
  file(REMOVE "${temp}")
  set(why "no symbolic link can be made here (${failed})")
else()
  set(why "KELMIRA_SHADER_FILE_COPY is on")
endif()

# A copy: the one there already when it is the same, else a new one.
if(dest_hash STREQUAL source_hash)
  remember("copy ${source_hash}")
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${SOURCE}" "${temp}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${temp}")
  message(FATAL_ERROR "could not copy ${SOURCE} to ${temp}")
endif()
file(SHA256 "${temp}" copy_hash)
put("copy ${copy_hash}")
if(placed)
  message(STATUS "${DEST} is a copy of ${SOURCE}, as ${why}: edit ${SOURCE} and build again to "
    "refresh it (a copy you have changed is never written over).")
endif()

# Checks Ravelline.aex as a file, from what `objdump -p` reads in it:
#  - it exports EffectMain and PluginDataEntryFunction and nothing else;
#  - it imports from Windows system DLLs only (the C++ runtime, libgcc and
#    winpthreads are linked in, not loaded beside it);
#  - it carries resource type "PIPL", id 16000, in US English (1033) and in
#    Simplified Chinese (2052) and no other language, each copy as large as
#    the property list file the build wrote (Ravelline.pipl).
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DMODULE=Ravelline.aex -DPIPL=Ravelline.pipl -P check_module_binary.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable OBJDUMP MODULE PIPL)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
file(SIZE ${PIPL} PIPL_SIZE)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed (${status}): ${errors}")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(failures "")

# Exports: the names listed after "[Ordinal/Name Pointer] Table", up to a blank line.
set(exports "")
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "EffectMain;PluginDataEntryFunction")
  list(APPEND failures "exports are [${exports}], expected [EffectMain;PluginDataEntryFunction]")
endif()
# The address table counts every export, those by ordinal alone too: its
# first line in the dump gives the number of entries.
set(address_entries "")
foreach(line IN LISTS lines)
  if(address_entries STREQUAL "" AND line MATCHES "^[ \t]*Export Address Table[ \t]+([0-9a-fA-F]+)$")
    set(address_entries "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT address_entries MATCHES "^0*2$")
  list(APPEND failures "the export address table holds [${address_entries}] entries, expected 2")
endif()

# Imports: every DLL must be one that Windows itself provides.
set(system_dlls kernel32.dll user32.dll gdi32.dll msimg32.dll advapi32.dll msvcrt.dll ucrtbase.dll)
set(imports "")
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports "${dll}")
    if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-crt-[a-z0-9-]+\\.dll$")
      list(APPEND failures "imports ${dll}, which is not a Windows system DLL")
    endif()
  endif()
endforeach()
if(NOT "kernel32.dll" IN_LIST imports)
  list(APPEND failures "no imports found (objdump output not understood?)")
endif()

# Resources: the .rsrc tree, one entry per line; its depth (type, id,
# language) shows in the indentation after the offset.
set(in_resources FALSE)
set(pipl_languages "")
set(type "")
set(id "")
set(language "")
foreach(line IN LISTS lines)
  if(line MATCHES "^The \\.rsrc Resource Directory section")
    set(in_resources TRUE)
  elseif(in_resources AND line MATCHES "^[0-9a-f]+(  +)Entry: (name: \\[[^]]*\\]: ([^,]+)|ID: 0x([0-9a-f]+)),")
    string(LENGTH "${CMAKE_MATCH_1}" depth)
    if(CMAKE_MATCH_3)
      set(key "${CMAKE_MATCH_3}")
    else()
      math(EXPR key "0x${CMAKE_MATCH_4}")
    endif()
    if(depth EQUAL 3)
      set(type "${key}")
    elseif(depth EQUAL 5)
      set(id "${key}")
    elseif(depth EQUAL 7)
      set(language "${key}")
    endif()
  elseif(in_resources AND line MATCHES "^[0-9a-f]+ +Leaf: .*Size: 0x([0-9a-f]+)")
    math(EXPR size "0x${CMAKE_MATCH_1}")
    if(type STREQUAL "PIPL" AND id EQUAL 16000)
      list(APPEND pipl_languages ${language})
      if(NOT size EQUAL PIPL_SIZE)
        list(APPEND failures "PIPL 16000 in language ${language} has ${size} bytes, expected ${PIPL_SIZE}")
      endif()
    endif()
  elseif(in_resources AND line STREQUAL "")
    set(in_resources FALSE)
  endif()
endforeach()
list(SORT pipl_languages COMPARE NATURAL)
if(NOT pipl_languages STREQUAL "1033;2052")
  list(APPEND failures "PIPL 16000 languages are [${pipl_languages}], expected [1033;2052]")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${MODULE}:\n  ${text}")
endif()
message(STATUS "${MODULE}: exports [${exports}], imports [${imports}], PIPL 16000 in [${pipl_languages}]")

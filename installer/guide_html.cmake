# Writes the user guide (Markdown) as one HTML page.
#   cmake -DMARKDOWN=markdown_py -DINPUT=docs/guide.md -DOUTPUT=guide.html -DVERSION=x.y.z -P guide_html.cmake
foreach(var MARKDOWN INPUT OUTPUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "guide_html.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(COMMAND ${MARKDOWN} -x tables -x toc -x fenced_code -x attr_list -o html -e utf-8 ${INPUT}
  OUTPUT_VARIABLE body ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${MARKDOWN} failed on ${INPUT}: ${errors}")
endif()
file(WRITE ${OUTPUT}.tmp "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Ravelline ${VERSION} user guide</title>
<style>
body { font-family: Segoe UI, Helvetica, Arial, sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #222; }
h1, h2, h3 { line-height: 1.2; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
code { background: #f4f4f4; padding: 0 0.2em; }
pre code { display: block; padding: 0.6em; overflow-x: auto; }
img { max-width: 100%; }
</style>
</head>
<body>
${body}
<p><small>Ravelline ${VERSION}</small></p>
</body>
</html>
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

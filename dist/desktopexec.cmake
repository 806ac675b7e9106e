# Quoting a program's path for a desktop file, as freedesktop.org's desktop
# entry format has it: in Exec, a path holding a reserved character is
# double-quoted, with ", `, $ and \ escaped by a backslash inside the quotes,
# and % doubled; then, Exec and TryExec being strings, every backslash is
# written as two. Used when configuring and when installing (the prefix is
# known only then).
function(desktop_exec_quote out path)
  set(q "${path}")
  string(REPLACE "%" "%%" q "${q}")
  if(q MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" q "${q}")
    string(REPLACE "\"" "\\\"" q "${q}")
    string(REPLACE "`" "\\`" q "${q}")
    string(REPLACE "$" "\\$" q "${q}")
    set(q "\"${q}\"")
  endif()
  string(REPLACE "\\" "\\\\" q "${q}")
  set(${out} "${q}" PARENT_SCOPE)
endfunction()

function(desktop_string_escape out text)
  string(REPLACE "\\" "\\\\" q "${text}")
  string(REPLACE "\n" "\\n" q "${q}")
  set(${out} "${q}" PARENT_SCOPE)
endfunction()

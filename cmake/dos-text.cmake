# write_dos_text(TEMPLATE OUTPUT NAME...): the text of TEMPLATE, each @NAME@
# of the names listed replaced by the value of the variable NAME, written as
# DOS text (CR LF line ends), which Notepad on XP and DOS's EDIT show as
# lines. Only the names listed are replaced: the texts quote the host's own
# macros, such as @ALIAS@ and @FIRST@, which must stay as they are.
function(write_dos_text template output)
  file(READ ${template} text)
  foreach(name IN LISTS ARGN)
    string(REPLACE "@${name}@" "${${name}}" text "${text}")
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()

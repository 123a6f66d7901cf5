# Checks of the texts a zip carries for the sysop, sourced by the zip tests;
# each prints what is wrong and returns 1. The texts are for Notepad and
# DOS's EDIT: CR LF line ends, no Markdown, nothing of Debian's apt.

# Every line of FILE ends with CR LF, and no CR stands anywhere else.
crlf_text() {
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] || { echo "$1 does not end with CR LF"; return 1; }
  if LC_ALL=C grep -q $'[^\r]$' "$1" || LC_ALL=C grep -qP '\r(?!$)' "$1" || LC_ALL=C grep -qx '' "$1"; then
    echo "$1 has a line without CR LF"
    return 1
  fi
}

# FILE is plain text: no Markdown headings, emphasis, code spans, fences or
# links, and no apt command (a Debian tool, of no use where a zip goes).
plain_text() {
  local pattern='^#|```|`|\*\*|\]\(|\bapt(-get)?\b'
  if LC_ALL=C grep -nE "$pattern" "$1"; then
    echo "$1 holds Markdown or apt (the lines above)"
    return 1
  fi
}

# FILE names the host's macros @ALIAS@ and @FIRST@ as they are, and no
# template name is left in it unreplaced.
keeps_host_macros() {
  grep -q '(@ALIAS@)' "$1" && grep -q '(@FIRST@)' "$1" || { echo "$1 lost @ALIAS@ or @FIRST@"; return 1; }
  if LC_ALL=C grep -oE '@[A-Z0-9_]+@' "$1" | grep -vxE '@(ALIAS|FIRST)@'; then
    echo "$1 holds a template name unreplaced (above)"
    return 1
  fi
}

# The console text that FILE's "What the console shows" quotes, as a run
# prints it: the empty line it names, then the quoted lines without their
# indent, up to "Exiting...". Line ends as in FILE.
quoted_console() {
  printf '\r\n'
  sed -n '/^A good run shows an empty line, then\r$/,/^    Exiting\.\.\.\r$/p' "$1" | sed '1,2d; s/^    //'
}

# bash completion for vantor                                              -*- shell-script -*-
# Installed as share/bash-completion/completions/vantor; needs nothing of the bash-completion
# package. Keep _vantor_options in step with `vantor --help` (driver/tests/shipped_docs_test.cpp
# checks it), and name every option that takes a value in the case below.

_vantor_options='-h --help -V --version -i --input-path -o --output-path --target-platform
--start-server -k --keep-going --all-gocad-extensions --all-objects --preview -j --jobs
--max-triangles --solid-boundary --mesh-lines --line-radius --color-by --color-map
--color-range --grid-sections
--clean -q --quiet -v --verbose'

_vantor() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --option=value reaches us as the words "--option", "=", "value".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  COMPREPLY=()
  case $prev in
    -i | --input-path | -o | --output-path)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --target-platform)
      mapfile -t COMPREPLY < <(compgen -W 'android ios both' -- "$cur")
      return
      ;;
    -j | --jobs | --max-triangles | --line-radius | --color-range)
      return  # a number
      ;;
    --color-map)
      mapfile -t COMPREPLY < <(compgen -W 'viridis cividis magma inferno plasma turbo gray' -- "$cur")
      return
      ;;
    --color-by)
      mapfile -t COMPREPLY < <(compgen -W 'auto elevation' -- "$cur")
      return
      ;;
  esac
  # No operands: any other word is an option.
  mapfile -t COMPREPLY < <(compgen -W "$_vantor_options" -- "$cur")
} && complete -F _vantor vantor

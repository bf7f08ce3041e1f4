# Sourced by every script: -h and --help print the script's opening comment (its usage) and end it
# before it does anything else.

# answer_help SCRIPT [ARGUMENT...]: when the first argument asks for help, prints SCRIPT's opening
# comment without its comment marks and exits with success.
answer_help() {
  case "${2:-}" in
    -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$1"; exit 0 ;;
  esac
}

# Sourced first by every script: strict mode, and a step that fails names itself, its exit status
# and where it stands before the script ends, instead of the script ending without a word.
set -Eeuo pipefail
trap 'report_failed_step $? "$BASH_COMMAND" "${BASH_SOURCE[0]:-$0}" "$LINENO"' ERR

# report_failed_step STATUS COMMAND FILE LINE
report_failed_step() {
  echo "${0##*/}: failed (exit status $1): $2  [${3##*/}, line $4]" >&2
}

# Sourced by the start and screenshot commands: fills a working directory with the files the
# program loads from it. The program reads and writes nothing outside its working directory.

# The about dialog's access code, provisioned into AppConfig.ini when the key is missing.
MATRIX_ABOUT_CODE=plexunlocker

# prepare_workdir RUN_DIR WORK_DIR: copies Lang/, resource.dll and logo.png from the build's run
# folder and provisions AppConfig.ini's aboutCode key, keeping every other setting. Settings are
# written with the run folder's matrix-ini unless MATRIX_INI names another.
prepare_workdir() {
  local run_dir=$1 work_dir=$2
  MATRIX_INI=${MATRIX_INI:-$run_dir/matrix-ini}
  mkdir -p "$work_dir/Lang"
  cp "$run_dir"/Lang/*.qm "$work_dir/Lang/"
  cp "$run_dir/resource.dll" "$run_dir/logo.png" "$work_dir/"
  provision_about_code "$work_dir/AppConfig.ini"
}

# provision_about_code INI: adds aboutCode to the General section unless the file has the key.
provision_about_code() {
  ini_provide_general "$1" aboutCode "$MATRIX_ABOUT_CODE"
}

# ini_provide_general INI KEY VALUE: sets KEY unless the General section already has it.
ini_provide_general() {
  ini_tool --keep "$1" "$2" "$3"
}

# ini_set_general INI KEY VALUE: KEY=VALUE in the General section, every other key kept. The value
# is written by the program's own INI rules, so any text (quotes, commas, semicolons, backslashes)
# reads back as given.
ini_set_general() {
  ini_tool "$1" "$2" "$3"
}

# ini_tool ARGUMENT...: matrix-ini (tools/matrix-ini), which reads and writes one key of a settings
# file as the program does; MATRIX_INI names it (prepare_workdir takes the run folder's).
ini_tool() {
  if [ -z "${MATRIX_INI:-}" ]; then
    echo "workdir.sh: MATRIX_INI does not name the matrix-ini program" >&2
    return 1
  fi
  "$MATRIX_INI" "$@"
}

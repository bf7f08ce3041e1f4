# Sourced by the start and screenshot commands: fills a working directory with the files the
# program loads from it. The program reads and writes nothing outside its working directory.

# The about dialog's access code, provisioned into AppConfig.ini when the key is missing.
MATRIX_ABOUT_CODE=plexunlocker

# prepare_workdir RUN_DIR WORK_DIR: copies Lang/, resource.dll and logo.png from the build's run
# folder and provisions AppConfig.ini's aboutCode key, keeping every other setting.
prepare_workdir() {
  local run_dir=$1 work_dir=$2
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
  local ini=$1 key=$2 value=$3
  if [ -f "$ini" ] && ini_general_keys "$ini" | grep -qxF "$key"; then
    return 0
  fi
  ini_set_general "$ini" "$key" "$value"
}

# ini_general_keys INI: the keys of the General section, one a line. The program keeps its
# top-level keys there (keys above the first section header count as General too).
ini_general_keys() {
  awk '/^\[.*\]$/ { section = $0; next }
       (section == "" || section == "[General]") && /=/ { sub(/=.*/, ""); print }' "$1"
}

# ini_set_general INI KEY VALUE: KEY=VALUE as the first line of the General section, replacing
# the key's old value there; every other line stays. The file is replaced in one step.
ini_set_general() {
  local ini=$1 key=$2 value=$3 fresh
  fresh=$(mktemp "$ini.XXXXXX")
  if [ -f "$ini" ] && grep -q '^\[General\]$' "$ini"; then
    KEY=$key LINE="$key=$value" awk '
      /^\[.*\]$/ { general = ($0 == "[General]"); print; if (general) print ENVIRON["LINE"]; next }
      general && index($0, ENVIRON["KEY"] "=") == 1 { next }
      { print }' "$ini" > "$fresh"
  else
    printf '[General]\n%s=%s\n' "$key" "$value" > "$fresh"
    if [ -f "$ini" ]; then cat "$ini" >> "$fresh"; fi
  fi
  mv "$fresh" "$ini"
}

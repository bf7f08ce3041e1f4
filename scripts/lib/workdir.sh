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
# The program keeps its top-level keys in [General], which is where it reads this one.
provision_about_code() {
  local ini=$1
  if [ -f "$ini" ] && grep -q '^aboutCode=' "$ini"; then
    return 0
  fi
  if [ -f "$ini" ] && grep -q '^\[General\]' "$ini"; then
    sed -i "/^\[General\]/a aboutCode=$MATRIX_ABOUT_CODE" "$ini"
  else
    local fresh
    fresh=$(mktemp "$ini.XXXXXX")
    printf '[General]\naboutCode=%s\n' "$MATRIX_ABOUT_CODE" > "$fresh"
    if [ -f "$ini" ]; then cat "$ini" >> "$fresh"; fi
    mv "$fresh" "$ini"
  fi
}

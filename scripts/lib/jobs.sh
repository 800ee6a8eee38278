# Sourced by the scripts that build or test: sets `jobs` to how many compilers and tests run at
# once, from JOBS (default: one per processor), or stops the script with status 2.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number above 0, not '$jobs'" >&2
  exit 2
fi

# Serves a folder over HTTP on 127.0.0.1 for the browser (python3's
# http.server on a free port). Source this file, then
#   serve_folder DIR LOG     sets SERVER (its process) and PORT, or fails
#   stop_server              ends it (safe to call twice)
SERVER=""
PORT=""
serve_folder() {
  python3 -u -m http.server --bind 127.0.0.1 --directory "$1" 0 >"$2" 2>&1 &
  SERVER=$!
  for _ in $(seq 100); do
    PORT=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$2" | head -n 1)
    [ -n "$PORT" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the http server did not start: $(cat "$2")"
  exit 1
}
stop_server() {
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
  SERVER=""
}

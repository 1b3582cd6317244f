# shellcheck shell=bash disable=SC2034,SC2154 # variables shared with the scripts that source it
# Shared by tools/stress-workstations, tools/cluster-test and tools/crash-test (sourced, not
# run): the build of vaha-stress-save and vahaPLX, a private server on a free loopback port,
# the database they fill, workstations saving at one moment, the checks of what the saves left
# in vazlab, and vahaPLX --verify over the register they wrote.
#
# Expects: root (repository), build (build tree); network_faults=1 puts vaha-fault-proxy between
# the workstations and the server (proxy_start). Sets: tool, srv, port, db, work.
#
# VAHA_BUILD_LOCK=FILE builds under flock FILE, for a build tree shared with others.

stress_build() {
    local lock=() targets=(vaha-stress-save vahaPLX)
    [ -z "${VAHA_BUILD_LOCK:-}" ] || lock=(flock "$VAHA_BUILD_LOCK")
    [ "${network_faults:-0}" != 1 ] || targets+=(vaha-fault-proxy)
    "$root/tools/install-deps" --tests
    [ -f "$build/build.ninja" ] ||
        (cd "$root" && "${lock[@]}" cmake --preset dev -B "$build" >/dev/null)
    "${lock[@]}" cmake --build "$build" --target "${targets[@]}" -- -j "${VAHA_JOBS:-2}" >/dev/null
    tool=$build/vaha-stress-save
}

free_port() {
    local p
    for _ in $(seq 1 200); do
        p=$((40000 + RANDOM % 20000))
        if ! ss -Htln "sport = :$p" 2>/dev/null | grep -q .; then
            echo "$p"
            return 0
        fi
    done
    echo "no free loopback port found" >&2
    return 1
}

# Texts typed here are UTF-8; literals compare as cp1250, the character set of the tables.
sql() {
    mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root \
        --default-character-set=utf8mb4 --batch --skip-column-names \
        --init-command="SET collation_connection = cp1250_general_ci" "$@" "$db"
}

# A private server under the build tree (stopped on exit) and a fresh database with the
# reference schema, one partner and one commodity.
stress_server() {
    srv=$build/$1
    "$root/tools/dbserver" stop "$srv" # a leftover of an interrupted run
    port=$(free_port)
    trap 'status=$?; proxy_stop; "$root/tools/dbserver" stop "$srv"; exit $status' EXIT
    "$root/tools/dbserver" start "$srv" "$port"
    stress_database "$1"
}

# A fresh database with the reference schema, one partner and one commodity on the server at
# $port, and an empty run directory build/$1-run for the logs.
stress_database() {
    work=$build/$1-run
    db=stress
    "$root/tools/dbserver" load "$build/$1" "$port" "$db" "$root/sql/schema.sql" \
        "$root/sql/register-server.sql"
    sql -e "INSERT INTO adresar (ico, kod_platce, kodpar, nazevpodni, sidlo, ulicecislo, psc, posta)
            VALUES ('12345678', 'CZ12345678', 'P001', 'Zemědělská a.s.', 'Hrušovany',
                    'Hlavní 1', '66462', 'Hrušovany u Brna');
            INSERT INTO vazlabcenik (komodita, nomenkla, nazev, mj)
            VALUES ('PS', '1001', 'Pšenice potravinářská', 't');"
    rm -rf "$work"
    mkdir -p "$work"
}

# Tickets whose columns are not all what vaha-stress-save typed for their marker (ticket date
# $1 for even, $2 for odd sequence numbers): a half-saved or mixed-up ticket. Only the tickets
# whose marker is LIKE $3, when given.
not_whole() {
    local only=
    [ -z "${3:-}" ] || only="WHERE poznamka LIKE '$3'"
    sql -e "
SELECT COUNT(*) FROM (
  SELECT v.*, SUBSTRING_INDEX(SUBSTRING_INDEX(poznamka, ' ', 2), ' ', -1) AS ws,
         SUBSTRING_INDEX(poznamka, ' ', -1) + 0 AS seq
  FROM vazlab v $only) t
WHERE NOT COALESCE(
  poznamka REGEXP '^stress [0-9]+ [0-9]+\$'
  AND id > 0 AND cislodokla > 0
  AND datum = IF(seq % 2 = 0, '$1', '$2')
  AND typdokladu = IF(seq % 2 = 1, '04 VÁŽENl PRI ODJEZDU / AUSGAN',
                      '01 VÁŽENl PRI PRIJEZDU / EINGA')
  AND ico = '12345678' AND dic = 'CZ12345678' AND kodpar = 'P001'
  AND nazevpodni = 'Zemědělská a.s.' AND sidlo = 'Hrušovany' AND ulice = 'Hlavní 1'
  AND psc = '66462' AND posta = 'Hrušovany u Brna'
  AND komodita = 'PS' AND nomenkla = '1001' AND nazevosiva = 'Pšenice potravinářská'
  AND certifikat3 = CONCAT('S-', seq)
  AND spz = CONCAT('W', ws, '-', seq) AND vlek = CONCAT('V', ws, '-', seq)
  AND ridic = 'Řidič Šťastný'
  AND brutto = 30 + seq % 10 AND tara = 12.5 AND netto = brutto - tara
  AND datbrutto IS NOT NULL AND dattara IS NOT NULL
  AND mj = 't' AND vlhkost = 14.2 AND sklad = '01 Sklad Kyjov'
  AND dodacilist = CONCAT('DL', seq) AND podpis = 'Vážný'
  AND certifikat = 'EU-ISCC-Cert-CZ208-39164502', FALSE)"
}

# One line per year: year, tickets, duplicate numbers, gaps (COUNT = MAX - MIN + 1 when none),
# lowest number.
numbers_per_year() {
    sql -e "SELECT YEAR(datum), COUNT(*), COUNT(*) - COUNT(DISTINCT cislodokla),
                   MAX(cislodokla) - MIN(cislodokla) + 1 - COUNT(DISTINCT cislodokla),
                   MIN(cislodokla)
            FROM vazlab GROUP BY YEAR(datum) ORDER BY 1"
}

# The two ticket dates the saves alternate between: 31 December and the next 1 January.
stress_dates() {
    local year
    year=$(date +%Y)
    dec31=$year-12-31
    jan1=$((year + 1))-01-01
}

# Each year's numbers: one line per year; the totals in dups and gaps; a year that does not
# start at 1, a duplicate or a gap is a fault (appended to faults).
check_numbers() {
    local y count d g first
    dups=0 gaps=0
    while read -r y count d g first; do
        echo "year $y: $count tickets, $d duplicate numbers, $g gaps, first number $first"
        dups=$((dups + d))
        gaps=$((gaps + g))
        [ "$first" -eq 1 ] || faults+=("the first number of $y is $first")
    done < <(numbers_per_year)
    [ "$dups" -eq 0 ] || faults+=("$dups duplicate numbers")
    [ "$gaps" -eq 0 ] || faults+=("$gaps gaps")
}

# The port of workstation $1's server (the proxy's, with network faults); a script with
# several servers defines its own.
workstation_port() { echo "${proxy_port:-$port}"; }

# With network faults, vaha-fault-proxy in front of the server at $port for the workstations
# (proxy_port); the checks keep talking to the server itself. A save on the loopback takes a
# few milliseconds, so the link is slowed (each chunk waits up to 10 ms) and a random
# connection breaks about every 0.5 s (tools/faultproxy/main.cpp).
# VAHA_FAULT_PROXY_OPTIONS replaces these options (say "--every-ms 2000 --delay-ms 0");
# VAHA_FAULT_SEED fixes the seed. Logs to $work/proxy.log.
proxy_start() {
    local seed=${VAHA_FAULT_SEED:-$RANDOM} options=()
    [ "${network_faults:-0}" = 1 ] || return 0
    read -ra options <<<"${VAHA_FAULT_PROXY_OPTIONS:---every-ms 500 --delay-ms 10}"
    proxy_port=$(free_port)
    "$build/vaha-fault-proxy" --listen-port "$proxy_port" --server-port "$port" --seed "$seed" \
        --log "$work/proxy.log" "${options[@]}" >"$work/proxy.out" 2>"$work/proxy.err" &
    proxy_pid=$!
    until ss -Htln "sport = :$proxy_port" 2>/dev/null | grep -q .; do
        if ! kill -0 "$proxy_pid" 2>/dev/null; then
            echo "vaha-fault-proxy did not start: $(cat "$work/proxy.err")" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "network faults: the workstations reach the server through vaha-fault-proxy on port" \
        "$proxy_port (--seed $seed${options[*]:+ ${options[*]}})"
}

# Ends the proxy, if one runs; proxy_faults: its summary ("N (cut a, ...); ...").
proxy_stop() {
    [ -n "${proxy_pid:-}" ] || return 0
    kill -TERM "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" || true
    proxy_pid=
    proxy_faults=$(sed -n 's/^faults: //p' "$work/proxy.out")
    echo "vaha-fault-proxy: faults: $proxy_faults"
}

# Workstations 1..$1 start at the same moment, each saving $2 new tickets on the server of
# workstation_port, dated $dec31 and $jan1 in turn. A workstation that ends with an error is a
# fault (appended to faults).
run_workstations() {
    local n=$1 m=$2 w i code start_at pids=()
    start_at=$(($(date +%s%3N) + 2000))
    for w in $(seq 1 "$n"); do
        "$tool" --port "$(workstation_port "$w")" --database "$db" --workstation "$w" \
            --saves "$m" --dates "$dec31,$jan1" --start-at "$start_at" --dir "$work" \
            --log "$work/ws$w.log" >"$work/ws$w.out" 2>"$work/ws$w.err" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        w=$((i + 1))
        code=0
        wait "${pids[$i]}" || code=$?
        # With network faults a failed save is expected (exit 1, its line in the log); the
        # tool itself still gets to its summary.
        if [ "$code" -ne 0 ] && ! { [ "${network_faults:-0}" = 1 ] && [ "$code" -eq 1 ] &&
            grep -q '^workstation=' "$work/ws$w.out"; }; then
            faults+=("workstation $w ended with an error: $(cat "$work/ws$w.err" "$work/ws$w.out")")
        fi
    done
}

# Each save's line in $work/ws*.log (saved, confirmed, failed, unknown; see
# tools/stress-save/main.cpp) beside what vazlab holds, as the tables outcome and landed.
# Appends to faults: lines not understood, a reported save not in vazlab (lost) or under
# another id or number (moved), a marker there twice (replayed), a reported failure there, a
# ticket there that no line reported, a failure without its error text. Sets ok, confirmed,
# failed, failed_open, unknown, unknown_landed, lost, moved, replayed, failed_landed,
# unreported, silent, reported (lines).
check_outcomes() {
    local understood
    cat "$work"/ws*.log | sed -nE \
        -e "s/^(saved|confirmed|unknown) ws=([0-9]+) seq=([0-9]+) id=([0-9]+) number=([0-9]+) .*/('\1',\2,\3,\4,\5),/p" \
        -e "s/^failed ws=([0-9]+) seq=([0-9]+) .*/('failed',\1,\2,0,0),/p" \
        | sed '$ s/,$/;/' >"$work/outcome.values"
    reported=$(cat "$work"/ws*.log | wc -l)
    understood=$(wc -l <"$work/outcome.values")
    [ "$understood" -eq "$reported" ] || faults+=("$((reported - understood)) log lines not understood")
    silent=$(cat "$work"/ws*.log | grep -E '^(failed|unknown) ' | grep -cvE ' error=.+' || true)
    {
        echo "DROP TABLE IF EXISTS outcome, landed;"
        echo "CREATE TABLE outcome (kind VARCHAR(10), ws INT, seq INT, id INT, number INT,"
        echo "  marker VARCHAR(100) AS (CONCAT('stress ', ws, ' ', seq)), KEY (marker));"
        echo "CREATE TABLE landed (PRIMARY KEY (marker)) SELECT poznamka AS marker, COUNT(*) AS n,"
        echo "  MIN(id) AS id, MIN(cislodokla) AS number FROM vazlab GROUP BY poznamka;"
        if [ -s "$work/outcome.values" ]; then
            echo "INSERT INTO outcome (kind, ws, seq, id, number) VALUES"
            cat "$work/outcome.values"
        fi
    } | sql

    ok=$(sql -e "SELECT COUNT(*) FROM outcome WHERE kind = 'saved'")
    confirmed=$(sql -e "SELECT COUNT(*) FROM outcome WHERE kind = 'confirmed'")
    failed=$(sql -e "SELECT COUNT(*) FROM outcome WHERE kind = 'failed'")
    failed_open=$(grep -h '^failed ' "$work"/ws*.log | grep -c ' stage=open ' || true)
    unknown=$(sql -e "SELECT COUNT(*) FROM outcome WHERE kind = 'unknown'")
    unknown_landed=$(sql -e "SELECT COUNT(*) FROM outcome o JOIN landed l USING (marker) WHERE o.kind = 'unknown'")
    lost=$(sql -e "SELECT COUNT(*) FROM outcome o LEFT JOIN landed l USING (marker)
        WHERE o.kind IN ('saved', 'confirmed') AND l.marker IS NULL")
    moved=$(sql -e "SELECT COUNT(*) FROM outcome o JOIN landed l USING (marker)
        WHERE o.kind IN ('saved', 'confirmed') AND (l.id <> o.id OR l.number <> o.number)")
    replayed=$(sql -e "SELECT COALESCE(SUM(n - 1), 0) FROM landed")
    failed_landed=$(sql -e "SELECT COUNT(*) FROM outcome o JOIN landed l USING (marker) WHERE o.kind = 'failed'")
    unreported=$(sql -e "SELECT COUNT(*) FROM landed l LEFT JOIN outcome o USING (marker) WHERE o.marker IS NULL")

    [ "$lost" -eq 0 ] || faults+=("$lost reported saves are not in vazlab")
    [ "$moved" -eq 0 ] || faults+=("$moved reported saves are in vazlab under another id or number")
    [ "$replayed" -eq 0 ] || faults+=("$replayed tickets are in vazlab twice")
    [ "$failed_landed" -eq 0 ] || faults+=("$failed_landed saves reported as failed are in vazlab")
    [ "$unreported" -eq 0 ] || faults+=("$unreported tickets in vazlab that no line reported")
    [ "$silent" -eq 0 ] || faults+=("$silent failures reported without their error text")
}

# What $1 workstations of $2 saves each left in vazlab (on the server at $port): every save
# reported success, N x M tickets, each marker once, every ticket whole; per year no duplicate
# number, no gap, first number 1. With network faults, failures are expected instead: each
# save reported once, each as check_outcomes holds it against vazlab (its figures set too).
# Prints the figures per year, the transaction runs and the time per ticket; appends to
# faults; sets total, attempts (transaction runs), dups, gaps, seconds (from the common start
# to the last workstation's end) and rate (saves per second).
check_saves() {
    local n=$1 m=$2 w line s a v in_save=0 markers half
    attempts=0 seconds=0
    for w in $(seq 1 "$n"); do
        line=$(tail -1 "$work/ws$w.out")
        s=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$line")
        a=$(sed -n 's/.* attempts=\([0-9]*\).*/\1/p' <<<"$line")
        v=$(sed -n 's/.* save-seconds=\([0-9.]*\).*/\1/p' <<<"$line")
        seconds=$(LC_ALL=C awk -v a="$seconds" -v b="${s:-0}" 'BEGIN { print (b > a ? b : a) }')
        in_save=$(LC_ALL=C awk -v a="$in_save" -v b="${v:-0}" 'BEGIN { print a + b }')
        attempts=$((attempts + ${a:-0}))
    done
    total=$(sql -e "SELECT COUNT(*) FROM vazlab")
    markers=$(sql -e "SELECT COUNT(DISTINCT poznamka) FROM vazlab")
    if [ "${network_faults:-0}" = 1 ]; then
        # Saves fail now and then: what vazlab holds is held against what each save reported.
        check_outcomes
        [ "$reported" -eq $((n * m)) ] || faults+=("$reported saves reported, $((n * m)) made")
    else
        failed=$(cat "$work"/ws*.log | grep -cv '^saved ' || true)
        [ "$failed" -eq 0 ] || faults+=("$failed saves failed (see $work/ws*.log)")
        [ "$total" -eq $((n * m)) ] || faults+=("$total tickets in vazlab, $((n * m)) saved")
    fi
    [ "$markers" -eq "$total" ] || faults+=("$((total - markers)) tickets saved twice")
    half=$(not_whole "$dec31" "$jan1")
    [ "$half" -eq 0 ] || faults+=("$half tickets not whole")
    check_numbers
    echo "whole tickets: $((total - half)) of $total; transaction runs: $attempts for $total saves" \
        "(most for one save: $(cat "$work"/ws*.log | sed -n 's/.* runs=\([0-9]*\).*/\1/p' | sort -n | tail -1))"
    LC_ALL=C awk -v t="$total" -v s="$seconds" -v v="$in_save" -v n="$n" 'BEGIN { if (t > 0)
        printf "per ticket and workstation: %.1f ms, of which %.1f ms in Uložit (the rest opens the form and types)\n",
            1000 * s * n / t, 1000 * v / t }'
    rate=$(LC_ALL=C awk -v t="$total" -v s="$seconds" 'BEGIN { printf "%.1f", (s > 0 ? t / s : 0) }')
}

# vahaPLX --verify over the database on the server at port $1 (default $port), as an inspector
# runs it on a workstation: the program installed under $work with ../trivon05.ini naming the
# server. Anything but a sound register (exit 0) is a fault; prints the report's last line.
check_register() {
    local p=${1:-$port} site=$work/verify-site report code=0
    mkdir -p "$site/program"
    cp "$build/vahaPLX" "$site/program/vahaPLX"
    printf '[LogON]\r\nIP=127.0.0.1\r\nUser=root\r\nPassword=\r\nDatabase=%s\r\nSQLport=%s\r\n' \
        "$db" "$p" >"$site/trivon05.ini"
    report=$(cd "$site/program" && ./vahaPLX --verify 2>"$site/verify.err") || code=$?
    echo "register on port $p: $(tail -1 <<<"$report")"
    [ "$code" -eq 0 ] ||
        faults+=("vahaPLX --verify on port $p ended with $code: $(head -20 <<<"$report") $(grep -v XDG_RUNTIME_DIR "$site/verify.err")")
}

# Puts staged files into a program directory, each by a rename. Shared by the installer
# (makeinstaller copies it into setupvahaplx.run) and the Debian package's postinst.
#
#   place_files STAGE TARGET [PROGRAM]
#
# PROGRAM, the executable, is always replaced. Every other file (the delivery-note template)
# is replaced only while it holds a version the installer put there itself: TARGET/.vahaplx-
# shipped records the SHA-256 of every version installed. A file that the site has changed, or
# that was there before the record, is kept and the new version goes beside it as NAME.new.
# A file in the way of NAME.new that the installer did not put there either is first moved to
# a backup name that no earlier backup has (NAME.new.bak, NAME.new.bak.1 ...): nothing of the
# site's is ever overwritten. A NAME.new of the installer's own goes once NAME is replaced.

vahaplx_sha256() {
    sha256sum "$1" | cut -d ' ' -f 1
}

# vahaplx_shipped RECORD FILE NAME: FILE holds a version of NAME that the record knows.
vahaplx_shipped() {
    [ -f "$1" ] && grep -Fqx "$(vahaplx_sha256 "$2")  $3" "$1"
}

# vahaplx_backup_name PATH: PATH.bak, or PATH.bak.N with the first N not taken.
vahaplx_backup_name() {
    pf_candidate=$1.bak
    pf_n=0
    while [ -e "$pf_candidate" ]; do
        pf_n=$((pf_n + 1))
        pf_candidate=$1.bak.$pf_n
    done
    printf '%s\n' "$pf_candidate"
}

place_files() {
    pf_stage=$1
    pf_target=$2
    pf_program=${3-}
    pf_record=$pf_target/.vahaplx-shipped
    # The record is rewritten and put in place by a rename, so any member of the program
    # directory's group can update it, whoever wrote it last.
    pf_next=$(mktemp "$pf_record.XXXXXX")
    if [ -f "$pf_record" ]; then
        cat "$pf_record" >"$pf_next"
    fi
    (cd "$pf_stage" && find . -type f | LC_ALL=C sort) | while IFS= read -r pf_file; do
        pf_file=${pf_file#./}
        pf_dest=$pf_target/$pf_file
        mkdir -p "$(dirname "$pf_dest")"
        if [ "$pf_file" = "$pf_program" ]; then
            mv -f "$pf_stage/$pf_file" "$pf_dest"
            continue
        fi
        pf_entry="$(vahaplx_sha256 "$pf_stage/$pf_file")  $pf_file"
        chmod g+w "$pf_stage/$pf_file" # the site edits templates in the designer
        if [ ! -e "$pf_dest" ] || cmp -s "$pf_stage/$pf_file" "$pf_dest" ||
            vahaplx_shipped "$pf_next" "$pf_dest" "$pf_file"; then
            mv -f "$pf_stage/$pf_file" "$pf_dest"
            # A NAME.new left from an earlier update is the installer's own and now stale.
            if [ -e "$pf_dest.new" ] && vahaplx_shipped "$pf_next" "$pf_dest.new" "$pf_file"; then
                rm -f "$pf_dest.new"
            fi
        else
            # The site's version stays in use; the new one goes beside it.
            if [ -e "$pf_dest.new" ] && ! cmp -s "$pf_stage/$pf_file" "$pf_dest.new" &&
                ! vahaplx_shipped "$pf_next" "$pf_dest.new" "$pf_file"; then
                mv "$pf_dest.new" "$(vahaplx_backup_name "$pf_dest.new")"
            fi
            mv -f "$pf_stage/$pf_file" "$pf_dest.new"
        fi
        if ! grep -Fqx "$pf_entry" "$pf_next"; then
            printf '%s\n' "$pf_entry" >>"$pf_next"
        fi
    done
    chmod 664 "$pf_next"
    mv -f "$pf_next" "$pf_record"
}

# Damaged variants of content files, for the end-to-end tests of damaged
# content (tests/e2e/bad_content.sh and the Windows ones). Source this file.

# damage KIND IN OUT: writes the damaged variant of IN to OUT (perl-base
# only, so that nothing beyond Debian's essential set is needed).
damage() {
    perl -e '
use strict;
my ($kind, $in, $out) = @ARGV;
open(my $fh, "<:raw", $in) or die "$in: $!";
local $/; my $d = <$fh>; close $fh;
my $n = length $d;
sub crc32 {
    my $c = 0xFFFFFFFF;
    for my $b (unpack "C*", $_[0]) {
        $c ^= $b;
        for (1..8) { $c = ($c >> 1) ^ (($c & 1) ? 0xEDB88320 : 0); }
    }
    return $c ^ 0xFFFFFFFF;
}
# Offset of the first chunk with this tag at or after $from (IFF or PNG).
sub find_tag { my ($tag, $from) = @_; return index($d, $tag, $from // 0); }
if ($kind eq "empty") { $d = ""; }
elsif ($kind eq "nul_entry") {
    # intro.xml renamed away, and scene02.xml renamed "intro.xml\0z" (same
    # lengths, so every offset stays): the pack has no intro.xml.
    $d =~ s{intro\.xml}{intro.xmz}g;
    $d =~ s{scene02\.xml}{intro.xml\0z}g;
}
elsif ($kind eq "cut_end") { $d = substr($d, 0, $n - 10); }  # head -c -10
elsif ($kind eq "cut_100") { $d = substr($d, 0, $n - 100); }
elsif ($kind eq "truncated") { $d = substr($d, 0, int($n / 2)); }
elsif ($kind eq "flipped") {
    for my $k (1..8) { my $o = int($n * $k / 9); substr($d, $o, 1) = chr(ord(substr($d, $o, 1)) ^ 0xFF); }
}
elsif ($kind eq "huge_png") {
    # IHDR claiming 60000 x 60000 pixels, with a valid CRC.
    substr($d, 16, 8) = pack("NN", 60000, 60000);
    substr($d, 29, 4) = pack("N", crc32(substr($d, 12, 17)));
}
elsif ($kind eq "huge_lwo") {
    # FORM and PNTS sizes far past the end of the file.
    substr($d, 4, 4) = pack("N", 0xFFFFFFF0);
    my $p = find_tag("PNTS", 12);
    substr($d, $p + 4, 4) = pack("N", 0x7FFFFFF0) if $p >= 0;
}
elsif ($kind eq "bad_index") {
    # The first triangle names a point past the last one.
    my $p = find_tag("PNTS", 12);
    my $points = $p >= 0 ? unpack("N", substr($d, $p + 4, 4)) / 12 : 0;
    my $q = find_tag("POLS", 12);
    $q = find_tag("POLS", $q + 4) while $q >= 0 && substr($d, $q + 8, 4) ne "FACE";
    die "no POLS FACE in $in\n" if $q < 0;
    my $index = $points + 5; $index = 0xFEFF if $index > 0xFEFF;
    substr($d, $q + 14, 2) = pack("n", $index);
}
elsif ($kind eq "huge_mot") { substr($d, 8, 4) = pack("V", 0x7FFFFFFF); }
elsif ($kind eq "negative_keys") { substr($d, 8, 4) = pack("V", 0xFFFFFFFB); }
elsif ($kind eq "huge_xm") {
    # Header size and pattern count far beyond the file.
    substr($d, 60, 4) = pack("V", 0xFFFFFFF0);
    substr($d, 70, 2) = pack("v", 0xFFFF);
}
elsif ($kind eq "outside_parent") {
    # An element that needs a scene after the end tag of the scene.
    $d =~ s{</scene>}{</scene>\r\n<object name="stray" mesh="stray" />} or die "no </scene>\n";
}
elsif ($kind eq "long_attribute") {
    # A 300-character name on the first element that has one.
    my $long = "n" x 300;
    $d =~ s{name="[^"]*"}{name="$long"} or $d =~ s{motion="[^"]*"}{motion="$long"} or die "no attribute\n";
}
elsif ($kind eq "split_tag") {
    # The attributes of the first object after its name on a line of their own,
    # without a blank before the break: still well formed.
    $d =~ s{(<object name="[^"]*") }{$1\r\n} or die "no object\n";
}
elsif ($kind eq "nul_byte") { $d =~ s{<scene>}{<sce\0ne>} or die "no <scene>\n"; }
elsif ($kind eq "newscene_first") { $d =~ s{<scene>}{<scene>\r\n<newscene />} or die "no <scene>\n"; }
elsif ($kind eq "outside_motion") { $d =~ s{motion="[^"]*"}{motion="/etc/passwd"} or die "no motion\n"; }
elsif ($kind =~ /^motion_as=(.*)$/s) {
    # The first motion attribute names the file after "=" (a name Windows
    # would read outside the content); %5C stands for a backslash, which
    # the case tables cannot carry through xargs.
    my $name = $1;
    $name =~ s/%5C/\\/g;
    $d =~ s{motion="[^"]*"}{motion="$name"} or die "no motion\n";
}
elsif ($kind eq "deep_newscene") {
    # 300,000 newscene elements before the camera line (a chain of as many
    # scenes), then an object naming no mesh: the error is reported and the
    # chain released without a stack frame per scene.
    $d =~ s{(\s*<camera)}{("\r\n<newscene/>" x 300000) . "\r\n<object name=\"x\" mesh=\"nomesh\" />" . $1}e
        or die "no camera\n";
}
elsif ($kind eq "outside_mesh") { $d =~ s{filename="([^"]*)"}{filename="../$1"} or die "no filename\n"; }
elsif ($kind eq "blank") { $d = "\r\n  \r\n\r\n"; }
elsif ($kind eq "many_triangles" || $kind eq "huge_mesh") {
    # A mesh past the 65536-triangle limit: 66000 triangles over 3 points,
    # or the 40 MB mesh of 20000 polygons of 1023 corners each.
    my ($points, $polygons, $corners) = $kind eq "many_triangles" ? (3, 66000, 3) : (1023, 20000, 1023);
    my $pnts = pack("f>*", map { ($_, $_ % 7, 0) } 0 .. $points - 1);
    my $poly = pack("n", $corners) . pack("n*", 0 .. $corners - 1);
    my $pols = "FACE" . ($poly x $polygons);
    my $body = "LWO2" . "PNTS" . pack("N", length $pnts) . $pnts . "POLS" . pack("N", length $pols) . $pols;
    $d = "FORM" . pack("N", length $body) . $body;
}
elsif ($kind eq "missing_pack") { $d = ""; }
elsif ($kind eq "not_zip") { $d = "<demo>\r\n</demo>\r\n"; }
elsif ($kind eq "zip64") {
    # The whole pack again, every entry with zip64 size fields.
    my $dir = $out; $dir =~ s{/[^/]*$}{};
    system("cd \"$dir\" && mkdir z && cd z && unzip -q \"$in\" && zip -q -fz ../repacked.zip *") == 0
        or die "cannot repack with zip -fz\n";
    open(my $z, "<:raw", "$dir/repacked.zip") or die "$dir/repacked.zip: $!"; $d = <$z>; close $z;
}
else { die "unknown damage $kind\n"; }
open($fh, ">:raw", $out) or die "$out: $!"; print $fh $d; close $fh;
' "$@"
}

# The kinds of damage tried on a file of the pack, by its name.
kinds_of() {
    case $1 in
        *.png) echo "truncated flipped empty huge_png fifo folder" ;;
        *.lwo) echo "truncated flipped empty huge_lwo bad_index fifo folder many_triangles" ;;
        *.mot) echo "truncated flipped empty huge_mot negative_keys fifo folder" ;;
        *.xml) echo "truncated flipped empty outside_parent long_attribute fifo folder split_tag" \
                    "nul_byte newscene_first outside_motion outside_mesh blank" \
                    motion_as=..%5Cevil.mot motion_as=C:/windows/win.ini motion_as=Con.mot ;;
        *.xm) echo "truncated cut_100 flipped empty huge_xm fifo folder" ;;
        data.pak) echo "missing empty not_zip truncated cut_end nul_entry fifo folder zip64" ;;
    esac
}

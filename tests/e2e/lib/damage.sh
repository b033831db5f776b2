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
else { die "unknown damage $kind\n"; }
open($fh, ">:raw", $out) or die "$out: $!"; print $fh $d; close $fh;
' "$@"
}

kinds_of() {
    case $1 in
        *.png) echo "truncated flipped empty huge_png" ;;
        *.lwo) echo "truncated flipped empty huge_lwo bad_index" ;;
        *.mot) echo "truncated flipped empty huge_mot negative_keys" ;;
        *.xml) echo "truncated flipped empty outside_parent long_attribute" ;;
        *.xm) echo "truncated flipped empty huge_xm" ;;
    esac
}

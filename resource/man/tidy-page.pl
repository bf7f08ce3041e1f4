#!/usr/bin/perl
# Tidies a manual page that help2man made from a program's --help, in place:
# - a heading that quotes words keeps them (inside a quoted roff argument a quote is doubled);
# - a "Commands" list reads as tagged paragraphs, each command over its description, like the
#   options;
# - every example line is a paragraph of its own, not one run-on paragraph.
use strict;
use warnings;

my ($path) = @ARGV;
open(my $in, '<', $path) or die "$path: $!\n";
my @lines = <$in>;
close($in);

my @out;
my $section = '';
my $subsection = '';
my @commandParagraphs;

# The command list as pairs of paragraphs: the command, then what it does.
sub flushCommands {
    while (@commandParagraphs) {
        my $tag = shift @commandParagraphs;
        my $body = shift @commandParagraphs // '';
        chomp $tag;
        push @out, ".TP\n", "\\fB$tag\\fR\n", $body;
    }
}

foreach my $line (@lines) {
    if ($line =~ /^\.S[HS] /) {
        flushCommands();
        if ($line =~ /^\.SH\s+"?([^"\n]*)"?\s*$/) {
            $section = $1;
            $subsection = '';
        }
        if ($line =~ /^\.SS "(.*)"\s*$/) {
            my $title = $1;
            $title =~ s/"/""/g;
            $subsection = $title;
            push @out, ".SS \"$title\"\n";
            next;
        }
        push @out, $line;
        next;
    }
    if ($subsection =~ /^Commands/) {
        next if $line =~ /^\.IP\s*$/;
        if ($line =~ /^\./) {
            flushCommands();
            push @out, $line;
            $subsection = '';
            next;
        }
        push @commandParagraphs, $line;
        next;
    }
    if ($section eq 'EXAMPLES') {
        next if $line =~ /^\.IP\s*$/;
        push @out, ($line =~ /^\./ ? $line : (".IP\n", $line));
        next;
    }
    push @out, $line;
}
flushCommands();

open(my $out, '>', $path) or die "$path: $!\n";
print $out @out;
close($out);

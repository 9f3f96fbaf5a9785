#!/usr/bin/env python3
"""Writes data/CPReport.fr3, the assessment report's template, laid out as the
report's design gives it: positions in millimetres from the band's top-left
corner, turned into report units (screen pixels at 96 dpi, 3.77953 per mm).

    python3 tools/gen_report_template.py > data/CPReport.fr3
"""
from xml.sax.saxutils import escape, quoteattr

U = 3.77953  # report units per millimetre


def num(v):
    s = ('%.5f' % v).rstrip('0').rstrip('.')
    return s


GREY = '#808080'
BLACK = '#000000'
DEFAULT = None  # the template's default font

# name, kind, left, top, width, height (mm), font (family, px, bold, colour), content
# The particulars take three rows, each box wide enough for the longest value
# it gets on one line (a 20-character name or pet name, a five-year age with
# its days); texts are 5.5 mm high (the date keeps its 5 mm), headings 6 mm,
# so that a line of the Chinese face's height fits. What still does not fit is drawn
# smaller by the engine rather than cut. The result rows are 8 mm apart, six of
# them above the charts.
OBJECTS = [
    ('Memo1', 'text', 67.0, 5.0, 60.0, 7.5, ('Arial', 19, True, BLACK), '朗瑞婴幼儿测评报表'),
    ('Memo2', 'text', 1.2, 18.0, 39.0, 5.0, DEFAULT, '检查日期：[CPDate]'),
    ('Memo3', 'text', 55.0, 18.0, 92.0, 5.5, DEFAULT, '宝宝姓名：[BBName]'),
    ('Memo5', 'text', 1.2, 24.0, 92.0, 5.5, DEFAULT, '宝宝乳名：[BBSName]'),
    ('Memo6', 'text', 150.0, 18.0, 39.0, 5.5, DEFAULT, '宝宝性别：[BBSex]'),
    ('Memo7', 'text', 100.0, 24.0, 89.0, 5.5, DEFAULT, '宝宝年龄：[BBArge]'),
    ('Memo12', 'text', 1.2, 30.0, 44.0, 5.5, DEFAULT, '宝宝生日：[BBBir]'),
    ('Memo8', 'text', 55.0, 30.0, 44.0, 5.5, DEFAULT, '身长：[BBLen] [BBPos]'),
    ('Memo9', 'text', 100.0, 30.0, 44.0, 5.5, DEFAULT, '体重：[BBWei]'),
    ('Memo10', 'text', 145.0, 30.0, 44.0, 5.5, DEFAULT, 'BMI：[BBBmi]'),
    ('Memo44', 'text', 55.0, 36.0, 44.0, 5.5, DEFAULT, '头围：[BBHead]'),
    ('Line1', 'line', 1.0, 43.0, 188.0, 0.0, None, None),
    ('Memo11', 'text', 79.7, 46.0, 22.0, 6.0, ('宋体', 15, True, BLACK), '测评结果'),
    ('Memo13', 'text', 62.5, 56.0, 25.0, 6.0, ('宋体', 15, True, GREY), '发育情况'),
    ('Memo14', 'text', 102.5, 56.0, 25.0, 6.0, ('宋体', 15, True, GREY), '偏差值'),
    ('Line3', 'line', 62.6, 61.6, 52.0, 0.0, None, None),
    ('Line4', 'line', 62.6, 62.0, 52.0, 0.0, None, None),
    ('Memo15', 'text', 27.0, 67.0, 25.0, 6.0, ('宋体', 15, True, GREY), '身长-年龄'),
    ('Memo4', 'text', 62.3, 67.0, 25.0, 5.5, DEFAULT, '[LLen]'),
    ('Memo22', 'text', 102.0, 67.0, 25.0, 5.5, DEFAULT, '[VLen]'),
    ('Memo16', 'text', 27.0, 75.0, 25.0, 6.0, ('宋体', 15, True, GREY), '体重-年龄'),
    ('Memo19', 'text', 62.0, 75.0, 25.0, 5.5, DEFAULT, '[LWei]'),
    ('Memo23', 'text', 102.0, 75.0, 25.0, 5.5, DEFAULT, '[VWei]'),
    ('Memo17', 'text', 27.0, 83.0, 25.0, 6.0, ('宋体', 15, True, GREY), 'BMI-年龄'),
    ('Memo20', 'text', 62.0, 83.0, 25.0, 5.5, DEFAULT, '[LBmi]'),
    ('Memo24', 'text', 102.0, 83.0, 25.0, 5.5, DEFAULT, '[VBmi]'),
    ('Memo18', 'text', 27.0, 91.0, 25.0, 6.0, ('宋体', 15, True, GREY), '综合发育指标'),
    ('Memo21', 'text', 62.0, 91.0, 25.0, 5.5, DEFAULT, '[LTog]'),
    # Weight against length (height from two years) and head circumference,
    # beyond the overall word's three measures.
    ('Memo34', 'text', 27.0, 99.0, 25.0, 6.0, ('宋体', 15, True, GREY), '体重-身长'),
    ('Memo35', 'text', 62.0, 99.0, 25.0, 5.5, DEFAULT, '[LWfl]'),
    ('Memo36', 'text', 102.0, 99.0, 25.0, 5.5, DEFAULT, '[VWfl]'),
    ('Memo37', 'text', 132.0, 99.0, 20.0, 5.5, DEFAULT, '[ZWfl]'),
    ('Memo38', 'text', 157.0, 99.0, 20.0, 5.5, DEFAULT, '[PWfl]'),
    ('Memo39', 'text', 27.0, 107.0, 25.0, 6.0, ('宋体', 15, True, GREY), '头围-年龄'),
    ('Memo40', 'text', 62.0, 107.0, 25.0, 5.5, DEFAULT, '[LHead]'),
    ('Memo41', 'text', 102.0, 107.0, 25.0, 5.5, DEFAULT, '[VHead]'),
    ('Memo42', 'text', 132.0, 107.0, 20.0, 5.5, DEFAULT, '[ZHead]'),
    ('Memo43', 'text', 157.0, 107.0, 20.0, 5.5, DEFAULT, '[PHead]'),
    # The z-score and percentile columns, right of the deviations, under the
    # double rule carried on.
    ('Memo26', 'text', 132.5, 56.0, 20.0, 6.0, ('宋体', 15, True, GREY), 'Z值'),
    ('Memo27', 'text', 157.5, 56.0, 20.0, 6.0, ('宋体', 15, True, GREY), '百分位'),
    ('Line5', 'line', 114.6, 61.6, 62.4, 0.0, None, None),
    ('Line6', 'line', 114.6, 62.0, 62.4, 0.0, None, None),
    ('Memo28', 'text', 132.0, 67.0, 20.0, 5.5, DEFAULT, '[ZLen]'),
    ('Memo29', 'text', 157.0, 67.0, 20.0, 5.5, DEFAULT, '[PLen]'),
    ('Memo30', 'text', 132.0, 75.0, 20.0, 5.5, DEFAULT, '[ZWei]'),
    ('Memo31', 'text', 157.0, 75.0, 20.0, 5.5, DEFAULT, '[PWei]'),
    ('Memo32', 'text', 132.0, 83.0, 20.0, 5.5, DEFAULT, '[ZBmi]'),
    ('Memo33', 'text', 157.0, 83.0, 20.0, 5.5, DEFAULT, '[PBmi]'),
    ('Line2', 'line', 1.0, 116.0, 188.0, 0.0, None, None),
    ('Memo25', 'text', 81.5, 118.5, 26.0, 6.0, ('宋体', 15, True, BLACK), '生长发育曲线'),
    ('Picture1', 'picture', 0.7, 127.1, 92.0, 71.0, None, None),
    ('Picture2', 'picture', 95.6, 127.1, 92.0, 71.0, None, None),
    ('Picture3', 'picture', 0.7, 198.8, 92.0, 71.0, None, None),
    # Weight against length or height, beside the BMI chart.
    ('Picture4', 'picture', 95.6, 198.8, 92.0, 71.0, None, None),
]

VARIABLES = ['CPDate', 'BBName', 'BBAge', 'BBSName', 'BBBir', 'BBLen', 'BBWei', 'BBBmi',
             'LLen', 'LWei', 'LBmi', 'LTog', 'VLen', 'VWei', 'VBmi',
             'ZLen', 'ZWei', 'ZBmi', 'PLen', 'PWei', 'PBmi', 'BBPos', 'BBHead',
             'LWfl', 'VWfl', 'ZWfl', 'PWfl', 'LHead', 'VHead', 'ZHead', 'PHead']


def font(f):
    family, px, bold, colour = f
    b = ' bold="true"' if bold else ''
    return '        <font family=%s size="%d"%s color="%s"/>\n' % (quoteattr(family), px, b, colour)


def main():
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           '<report version="1">\n',
           '  <page width="210" height="297" orientation="portrait" left="10" top="10" right="10" bottom="10">\n',
           '    <font family="Arial" size="13" color="#000000"/>\n',
           '    <band name="PageHeader1" left="0" top="%s" width="%s" height="%s">\n'
           % (num(5 * U), num(190 * U), num(292 * U))]
    for name, kind, left, top, width, height, f, content in OBJECTS:
        rect = 'left="%s" top="%s" width="%s" height="%s"' % (num(left * U), num(top * U), num(width * U),
                                                              num(height * U))
        if kind == 'text':
            out.append('      <text name="%s" %s align="left" valign="top" wrap="true">\n' % (name, rect))
            out.append(font(f or ('Arial', 13, False, BLACK)))
            out.append('        <content>%s</content>\n' % escape(content))
            out.append('      </text>\n')
        elif kind == 'line':
            out.append('      <line name="%s" %s>\n' % (name, rect))
            out.append('        <frame top="true" width="1" color="#000000"/>\n')
            out.append('      </line>\n')
        else:
            out.append('      <picture name="%s" %s/>\n' % (name, rect))
    out.append('    </band>\n  </page>\n')
    out.append('  <variables category=" New Category1">\n')
    for v in VARIABLES:
        out.append('    <variable name="%s" expression=""/>\n' % v)
    out.append('  </variables>\n</report>\n')
    print(''.join(out), end='')


if __name__ == '__main__':
    main()

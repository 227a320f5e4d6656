select to_char(0.5, 'fm90.90'), to_char(123.456, 'fm90.90'), to_char(-2.5, 'fm90.90'),
                                          to_char(12, 'FM99.99'), to_char(1234.5, '9,999.99'), to_char(5, '000'),
                                          to_char(7), to_char(0.25) from dual
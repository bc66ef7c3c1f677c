// Item entry and product lookup.

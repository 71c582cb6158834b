// placeholder until the first game sources land

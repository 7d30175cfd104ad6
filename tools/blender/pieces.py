PIECES = {}
def make(name, out_dir):
    raise KeyError(name)

// Placeholder until the raster engine lands.

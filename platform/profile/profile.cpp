// Placeholder until the profile store lands.
